#include "microsite/QHRecruitManageViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/OrdinaryUserLimit.h"
#include "microsite/QHRecruitModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kLineGap = 5;

std::shared_ptr<ui::Label> rowLabel(double size, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::named(UIFont::kAppFontName, size));
    label->setTextColor(colour);
    return label;
}

// Sizes a label to its text, its top left at (x, y), or its top right at (right, y).
void place(ui::Label& label, double x, double y, bool fromRight = false) {
    const auto fitted = label.sizeThatFits({ui::Screen::size().width, 40});
    label.setFrame({fromRight ? x - fitted.width : x, y, fitted.width, fitted.height});
}

}  // namespace

// ---- The row

std::string QHRecruitManageCell::addressText(const Json& record) {
    return strValue(record, "zp_province", "") + strValue(record, "zp_city", "") + "|" +
           QHRecruitModel::sharedInstance().educationText(longValue(record, "zp_education"));
}

std::string QHRecruitManageCell::salaryText(const Json& record) {
    return QHRecruitModel::sharedInstance().salaryText(longValue(record, "zp_salary"));
}

QHRecruitManageCell::QHRecruitManageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHRecruitManageCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto grey = UIColor::colorWithRedi(53, 53, 53);
    titleLabel = rowLabel(16, ui::Color::black());
    companyLabel = rowLabel(14, grey);
    addressLabel = rowLabel(14, grey);
    timeLabel = rowLabel(13, UIColor::colorWithRedi(203, 203, 203));
    moneyLabel = rowLabel(14, grey);
    for (const auto& label : {titleLabel, companyLabel, addressLabel, timeLabel, moneyLabel})
        contentView()->addSubview(label);
}

void QHRecruitManageCell::updateData() {
    const double width = ui::Screen::size().width;
    titleLabel->setText(strValue(dict, "zp_title", ""));
    place(*titleLabel, 10, 10);
    companyLabel->setText(currentUser()->company);
    // The lines sit 5 apart, not 10: this system's fonts stand taller than the phone's, and three
    // lines 10 apart would run past the 90-point row.
    place(*companyLabel, 10, titleLabel->frame().y + titleLabel->frame().height + kLineGap);
    addressLabel->setText(addressText(dict));
    place(*addressLabel, 10, companyLabel->frame().y + companyLabel->frame().height + kLineGap);
    timeLabel->setText(strValue(dict, "zp_show_date", ""));
    place(*timeLabel, width - 10, 10, true);
    moneyLabel->setText(salaryText(dict));
    const auto fitted = moneyLabel->sizeThatFits({width, 40});
    moneyLabel->setFrame({width - 10 - fitted.width, 90 - 10 - fitted.height, fitted.width, fitted.height});
}

// ---- The list

void QHRecruitManageViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("诚聘英才");
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    dictionary = currentUser()->mustParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeMicrositeTable(shared_from_this(), kBarHeight, kMicrositeAddButtonHeight);
    view()->addSubview(table);
    std::weak_ptr<QHRecruitManageViewController> weakSelf =
        std::static_pointer_cast<QHRecruitManageViewController>(shared_from_this());
    editBtn = addMicrositeAddButton(*view(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->addAction();
    });
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->loading_;
    });
    loadDataList();
}

void QHRecruitManageViewController::loadDataList() {
    loading_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = dictionary;
    parameters["page"] = 1;
    parameters["action"] = "list";
    std::weak_ptr<QHRecruitManageViewController> weakSelf =
        std::static_pointer_cast<QHRecruitManageViewController>(shared_from_this());
    (void)HTTPManager::recruitmentManage(
        parameters,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->loading_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->dataArray = data.is_array() ? data : Json::array();
            self->table->reloadData();
        },
        failedRequest(weakSelf, &QHRecruitManageViewController::loading_));
}

void QHRecruitManageViewController::recruitMessageSaveSuccess() { loadDataList(); }

void QHRecruitManageViewController::addAction() {
    if (limit_->refuses(dataArray.size())) return;
    openForm(nullptr);
}

void QHRecruitManageViewController::openForm(const Json& record) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto form = std::make_shared<QHEditRecruitViewController>();
    form->dict = record;
    form->delegate = std::dynamic_pointer_cast<QHEditRecruitViewControllerDelegate>(shared_from_this());
    form->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(form, true);
}

int64_t QHRecruitManageViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHRecruitManageViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHRecruitManageCell>(tableView.dequeueReusableCell("QHRecruitManageCell"));
    if (!cell) cell = std::make_shared<QHRecruitManageCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    cell->updateData();
    return cell;
}

void QHRecruitManageViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (size_t(indexPath.row) < dataArray.size()) openForm(dataArray[size_t(indexPath.row)]);
}

void QHRecruitManageViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                       const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= dataArray.size()) return;
    const Json record = dataArray[size_t(indexPath.row)];
    const std::string id = strValue(record, "zp_id", "");
    // A post without its id cannot be named to the server; nothing is sent for it.
    if (id.empty() || deleting_) {
        table->setEditing(false, true);
        return;
    }
    deleting_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在删除..."), view());
    Json parameters = dictionary;
    parameters["action"] = "delete";
    parameters["ids"] = JsonData::jsonStringForObj(Json::array({id})).value_or("[]");
    std::weak_ptr<QHRecruitManageViewController> weakSelf =
        std::static_pointer_cast<QHRecruitManageViewController>(shared_from_this());
    (void)HTTPManager::recruitmentManage_delete(
        parameters,
        [weakSelf, record](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->deleting_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            removeDeletedRecord(self->dataArray, *self->table, record);
        },
        [weakSelf](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->deleting_ = false;
            self->table->setEditing(false, true);
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}
