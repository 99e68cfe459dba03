#include "reading/QHTheNewArticlesViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHMicroReadWebViewController.h"
#include "reading/QHReadCommonCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kPictureHeight = 200;
constexpr int64_t kPictureTag = 401;
constexpr int64_t kTitleTag = 402;

}  // namespace

void NewestArticlesPage::setScreenValue(const std::string& key, const Json& value) {
    if (key == "type") type = json_convert::toInt32(value).value_or(0);
}

void NewestArticlesPage::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 94, screen.width, screen.height - 64 - 30 - 49},
                                             ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<NewestArticlesPage>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table_->setBackgroundColor(ui::Color::clear());
    table_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table_);
    std::weak_ptr<NewestArticlesPage> weak = self;
    table_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table_->setRefreshFooter(ui::RefreshFooter::make({}));
    list_.attach(table_, [weak](int64_t page) {
        if (auto s = weak.lock()) s->loadReadList(page);
    });
    loadNewTableData();
}

void NewestArticlesPage::loadNewTableData() { list_.refresh(); }

void NewestArticlesPage::loadMoreTableData() { list_.loadMore(); }

void NewestArticlesPage::loadReadList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // The page's own copy: the shared set is never written.
    Json parameters = currentUser()->mustParameters();
    if (auto asked = requestType()) parameters["type"] = *asked;
    parameters["page"] = page;
    std::weak_ptr<NewestArticlesPage> weak = std::static_pointer_cast<NewestArticlesPage>(shared_from_this());
    const auto load = list_.generation();
    (void)HTTPManager::getMicroReading(
        parameters,
        [weak, load](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self || !self->list_.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->list_.finish(load, data);
            self->table_->reloadData();
        },
        [weak, load](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self || !self->list_.isCurrent(load)) return;
            self->list_.fail(load);
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // A refusal the server keeps quiet ends the spinner and shows nothing.
            if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
        });
}

int64_t NewestArticlesPage::numberOfRows(ui::TableView&, int64_t) { return int64_t(list_.records().size()); }

ui::TableViewCellPtr NewestArticlesPage::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return isPictureRow(indexPath.row) ? pictureRow(tableView) : articleRow(tableView, indexPath.row);
}

ui::TableViewCellPtr NewestArticlesPage::pictureRow(ui::TableView& tableView) {
    const double width = ui::Screen::size().width;
    auto cell = tableView.dequeueReusableCell("PictureCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "PictureCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, kPictureHeight});
        picture->setBackgroundColor(ui::Color::clear());
        picture->setTag(kPictureTag);
        cell->contentView()->addSubview(picture);
        auto strip = std::make_shared<ui::View>(ui::Rect{0, 150, width, 50});
        strip->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
        cell->contentView()->addSubview(strip);
        auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 50});
        title->setFont(UIFont::regular(17));
        title->setTextColor(ui::Color::white());
        title->setBackgroundColor(ui::Color::clear());
        title->setTag(kTitleTag);
        strip->addSubview(title);
    }
    const Json& records = list_.records();
    const Json first = records.empty() ? Json() : records[0];
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kPictureTag)))
        picture->setImageWithURL(strValue(first, "a_image", ""));
    if (auto title = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kTitleTag)))
        title->setText(strValue(first, "a_title", ""));
    return cell;
}

ui::TableViewCellPtr NewestArticlesPage::articleRow(ui::TableView& tableView, int64_t row) {
    auto cell = std::dynamic_pointer_cast<QHReadCommonCell>(tableView.dequeueReusableCell("QHReadCommonCell"));
    if (!cell) cell = std::make_shared<QHReadCommonCell>(ui::TableViewCellStyle::Default, "QHReadCommonCell");
    const Json& records = list_.records();
    cell->dict = size_t(row) < records.size() ? records[size_t(row)] : Json();
    cell->updateData();
    return cell;
}

double NewestArticlesPage::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return isPictureRow(indexPath.row) ? kPictureHeight : QHReadCommonCell::cellForHeight();
}

void NewestArticlesPage::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<QHMicroReadWebViewController>();
    page->url = reading::articlePageAddress(strValue(record, "a_id", ""));
    page->id_ = longValue(record, "a_id");
    page->dict = record;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}
