#include "customers/QHChooseCustomerViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "foundation/HdMsgBox.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

QHChooseCustomerCell::QHChooseCustomerCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    avatar = std::make_shared<ui::ImageView>(ui::Rect{20, 5, 50, 50});
    avatar->setCornerRadius(25);
    avatar->setClipsToBounds(true);
    avatar->setImage(render::Image::named("common_default_person"));
    contentView()->addSubview(avatar);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{90, 0, width - 110, cellForHeight()});
    nameLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(nameLabel);
}

void QHChooseCustomerCell::updateData() {
    nameLabel->setText(customers::text(dict, "name"));
    const auto placeholder = render::Image::named("common_default_person");
    const std::string url = customers::firstPhotoUrl(dict);
    if (url.empty()) avatar->setImage(placeholder);
    else avatar->setImageWithURL(url, placeholder);
}

void QHChooseCustomerViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择客户");
    const auto screen = ui::Screen::size();
    dictionary = mustParameters();
    dictionary["action"] = "list";
    page = 1;

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHChooseCustomerViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);
    std::weak_ptr<QHChooseCustomerViewController> weak = self;
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto chooser = weak.lock()) chooser->loadNewTableData();
    }));
    ui::PendingContent::add(self, [weak] {
        auto chooser = weak.lock();
        return !chooser || chooser->hasLoaded();
    });
    loadCustomerList();
}

void QHChooseCustomerViewController::navigationBarLeftButtonPressed(ui::Control*) { dismissModalScreen(*this); }

void QHChooseCustomerViewController::loadNewTableData() {
    page = 1;
    loadCustomerList();
}

void QHChooseCustomerViewController::loadCustomerList() {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary["page"] = page;
    std::weak_ptr<QHChooseCustomerViewController> weak =
        std::static_pointer_cast<QHChooseCustomerViewController>(shared_from_this());
    (void)HTTPManager::address_bookv5(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto chooser = weak.lock();
            if (!chooser) return;
            chooser->loaded_ = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(chooser->view());
            if (chooser->page == 1) chooser->dataArray = Json::array();
            if (data.is_array())
                for (const auto& record : data) chooser->dataArray.push_back(record);
            chooser->table->reloadData();
            if (auto& header = chooser->table->refreshHeader()) header->endRefreshing();
        },
        [weak](bool, const api::Message& message) {
            auto chooser = weak.lock();
            if (!chooser) return;
            chooser->loaded_ = true;
            if (auto& header = chooser->table->refreshHeader()) header->endRefreshing();
            chooser->showHttpRequestFailMessage(message);
        });
}

int64_t QHChooseCustomerViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHChooseCustomerViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHChooseCustomerCell>(tableView.dequeueReusableCell(QHChooseCustomerCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHChooseCustomerCell>();
    cell->dict = size_t(indexPath.row) < dataArray.size() ? dataArray[size_t(indexPath.row)] : Json();
    cell->updateData();
    return cell;
}

void QHChooseCustomerViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= dataArray.size()) return;
    const Json record = dataArray[size_t(indexPath.row)];
    std::weak_ptr<QHChooseCustomerViewControllerDelegate> weak = delegate;
    dismissModalScreen(*this, [weak, record] {
        if (auto listener = weak.lock()) listener->didSelectedCustomerWith(record);
    });
}
