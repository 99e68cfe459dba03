#include "microsite/QHCompanyStrengthViewController.h"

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
#include "microsite/StrengthText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kBarHeight = 64;
constexpr int32_t kStrengthsEmptyType = 3;

double rowTextWidth() { return ui::Screen::size().width - 20; }

}  // namespace

// ---- The row

QHCompanyStrengthCell::QHCompanyStrengthCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHCompanyStrengthCell") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentLabel = makeStrengthLabel(rowTextWidth());
    contentView()->addSubview(contentLabel);
}

void QHCompanyStrengthCell::updateData() { showStrengthText(*contentLabel, strValue(dict, "value", ""), rowTextWidth()); }

double QHCompanyStrengthCell::cellForHeight(const Json& record) {
    return strengthRowHeight(strValue(record, "value", ""), rowTextWidth());
}

// ---- The list

void QHCompanyStrengthViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("公司优势");
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    dictionary = currentUser()->mustParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    table = makeMicrositeTable(shared_from_this(), kBarHeight, kMicrositeAddButtonHeight);
    view()->addSubview(table);
    std::weak_ptr<QHCompanyStrengthViewController> weakSelf =
        std::static_pointer_cast<QHCompanyStrengthViewController>(shared_from_this());
    editBtn = addMicrositeAddButton(*view(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->addAction();
    });
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->loading_;
    });
    loadDataList();
}

void QHCompanyStrengthViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (table) table->setEditing(false, false);
}

size_t QHCompanyStrengthViewController::ownCount() const {
    return size_t(std::count_if(dataArray.begin(), dataArray.end(),
                                [](const Json& record) { return intValue(record, "is_me") == 1; }));
}

void QHCompanyStrengthViewController::loadDataList() {
    loading_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = dictionary;
    parameters["action"] = "mylist";
    std::weak_ptr<QHCompanyStrengthViewController> weakSelf =
        std::static_pointer_cast<QHCompanyStrengthViewController>(shared_from_this());
    (void)HTTPManager::companyodds(
        parameters,
        [weakSelf](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->loading_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            const bool empty = !data.is_array() || data.empty();
            self->table->setHidden(empty);
            self->loadNoDataViewWithMessageType(kStrengthsEmptyType, empty);
            self->dataArray = data.is_array() ? data : Json::array();
            self->table->reloadData();
        },
        failedRequest(weakSelf, &QHCompanyStrengthViewController::loading_));
}

void QHCompanyStrengthViewController::addAction() {
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt,
                                                   std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
                                                   std::string("取消"), std::nullopt,
                                                   std::vector<std::string>{"系统推荐", "手动添加"});
    sheet->showInView(view());
}

void QHCompanyStrengthViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title == "系统推荐") {
        auto chooser = std::make_shared<QHStrengthChooseViewController>();
        chooser->delegate = std::dynamic_pointer_cast<QHStrengthChooseViewControllerDelegate>(shared_from_this());
        pushScreen(chooser);
    } else if (title == "手动添加") {
        if (limit_->refuses(ownCount())) return;
        auto add = std::make_shared<QHAddStrengthViewController>();
        add->delegate = std::dynamic_pointer_cast<QHAddStrengthViewControllerDelegate>(shared_from_this());
        pushScreen(add);
    }
}

void QHCompanyStrengthViewController::pushScreen(const ui::ViewControllerPtr& screen) {
    auto navigation = navigationController();
    if (!navigation) return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void QHCompanyStrengthViewController::strengthChooseSuccess() { loadDataList(); }

void QHCompanyStrengthViewController::addCompanyStrengthSuccess() { loadDataList(); }

void QHCompanyStrengthViewController::editCompanyStrengthSuccess(const Json& changed) {
    const auto id = json_convert::toInt64(changed.is_object() && changed.contains("c_odds_id") ? changed["c_odds_id"] : Json());
    if (!id) return;
    for (auto& record : dataArray) {
        if (longValue(record, "c_odds_id") != *id || !record.is_object()) continue;
        record["value"] = strValue(changed, "value", "");
        break;
    }
    table->reloadData();
}

int64_t QHCompanyStrengthViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

ui::TableViewCellPtr QHCompanyStrengthViewController::cellForRow(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHCompanyStrengthCell>(tableView.dequeueReusableCell("QHCompanyStrengthCell"));
    if (!cell) cell = std::make_shared<QHCompanyStrengthCell>();
    cell->dict = micrositeRecordAt(dataArray, indexPath);
    cell->updateData();
    return cell;
}

double QHCompanyStrengthViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHCompanyStrengthCell::cellForHeight(micrositeRecordAt(dataArray, indexPath));
}

void QHCompanyStrengthViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= dataArray.size()) return;
    auto edit = std::make_shared<QHEditStrengthViewController>();
    edit->dict = dataArray[size_t(indexPath.row)];
    edit->delegate = std::dynamic_pointer_cast<QHEditStrengthViewControllerDelegate>(shared_from_this());
    pushScreen(edit);
}

void QHCompanyStrengthViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                         const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= dataArray.size()) return;
    const Json record = dataArray[size_t(indexPath.row)];
    const std::string id = strValue(record, "c_odds_id", "");
    // A strength without its id cannot be named to the server; nothing is sent for it.
    if (id.empty() || deleting_) {
        table->setEditing(false, true);
        return;
    }
    deleting_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在删除..."), view());
    Json parameters = dictionary;
    parameters["action"] = "delmylist";
    parameters["c_odds_ids"] = id;
    std::weak_ptr<QHCompanyStrengthViewController> weakSelf =
        std::static_pointer_cast<QHCompanyStrengthViewController>(shared_from_this());
    (void)HTTPManager::companyodds_delete(
        parameters,
        [weakSelf, record](bool accepted, const api::Message& tips) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->deleting_ = false;
            showDeleteAnswer(accepted, tips, self->dataArray, *self->table, record, self->view());
            // The server's list decides what stays.
            self->loadNewTableData();
        },
        failedRequest(weakSelf, &QHCompanyStrengthViewController::deleting_));
}
