/*
 * Lists the agent's strengths for the micro-site and carries out adding, editing and deleting
 * them. Each request starts from a copy of the user's parameters taken at load and adds its own
 * action. The chooser, add and edit screens hold this screen as their delegate and report back: a
 * choice or an addition reloads the list, while an edit only patches its row. Answers to page
 * requests are matched to the load that asked for them, so late ones are dropped.
 */
#include "microsite/QHCompanyStrengthViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/StrengthText.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

constexpr int32_t kStrengthsEmptyType = 3;

// Drawing a row and measuring its height both use this width; if the two differed, the text would
// be cut off or leave a gap. On a screen 320 wide it gives 300.
double rowTextWidth() { return ui::Screen::size().width - 20; }

}  // namespace

// ---- The row

QHCompanyStrengthCell::QHCompanyStrengthCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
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
    MicrositeListScreen::viewDidLoad();
    dictionary = currentUser()->mustParameters();
    // The requests write string keys into copies of this, and nlohmann throws when a string key is
    // assigned on an array or a plain value.
    if (!dictionary.is_object()) dictionary = Json::object();
    // The row stays under "正在删除..." until the server answers.
    buildList({"公司优势", "c_odds_id", DeleteOrder::AfterAnswer});
}

size_t QHCompanyStrengthViewController::ownCount() const {
    return size_t(std::count_if(items().begin(), items().end(),
                                [](const Json& record) { return intValue(record, "is_me") == 1; }));
}

void QHCompanyStrengthViewController::requestPage(int64_t) {
    Json parameters = dictionary;
    parameters["action"] = "mylist";
    // Taken before the request goes out: if the list has been loaded anew by the time the answer
    // comes, the answer is no longer current and touches neither the table nor the empty view.
    const auto load = list().generation();
    track(HTTPManager::companyodds(
        parameters,
        guarded([this, load](bool, const api::Message&, const Json& data) {
            if (!list().isCurrent(load)) return;
            // Without strengths the list gives way to the empty view.
            const bool empty = !data.is_array() || data.empty();
            // Set both ways on each current answer, so the table comes back once there is a
            // strength to show again.
            table->setHidden(empty);
            loadNoDataViewWithMessageType(kStrengthsEmptyType, empty);
            pageArrived(load, data);
        }),
        pageFailedBlock()));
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
    // The branches compare titles, so these strings have to stay the same as those given to the
    // sheet in addAction.
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title == "系统推荐") {
        auto chooser = std::make_shared<QHStrengthChooseViewController>();
        chooser->delegate = std::dynamic_pointer_cast<QHStrengthChooseViewControllerDelegate>(shared_from_this());
        pushScreen(chooser);
    } else if (title == "手动添加") {
        // Only writing by hand is checked against the limit; the recommendations branch above
        // opens its screen without it.
        if (addRefused(ownCount())) return;
        auto add = std::make_shared<QHAddStrengthViewController>();
        add->delegate = std::dynamic_pointer_cast<QHAddStrengthViewControllerDelegate>(shared_from_this());
        pushScreen(add);
    }
}

void QHCompanyStrengthViewController::strengthChooseSuccess() { loadNewTableData(); }

void QHCompanyStrengthViewController::addCompanyStrengthSuccess() { loadNewTableData(); }

void QHCompanyStrengthViewController::editCompanyStrengthSuccess(const Json& changed) {
    const auto id = json_convert::toInt64(changed.is_object() && changed.contains("c_odds_id") ? changed["c_odds_id"] : Json());
    if (!id) return;
    // The answer's text replaces the row's; the list is not read again.
    const Json& records = items();
    for (size_t row = 0; row < records.size(); ++row) {
        if (!records[row].is_object() || longValue(records[row], "c_odds_id") != *id) continue;
        // Working on a copy keeps the record's other keys, such as is_me, which ownCount reads.
        Json record = records[row];
        record["value"] = strValue(changed, "value", "");
        replaceItem(int64_t(row), std::move(record));
        break;
    }
}


void QHCompanyStrengthViewController::didSelectRecord(const Json& record) {
    auto edit = std::make_shared<QHEditStrengthViewController>();
    edit->dict = record;
    edit->delegate = std::dynamic_pointer_cast<QHEditStrengthViewControllerDelegate>(shared_from_this());
    pushScreen(edit);
}

void QHCompanyStrengthViewController::sendDelete(const Json&, const std::string& id, DeleteReply reply) {
    Json parameters = dictionary;
    parameters["action"] = "delmylist";
    parameters["c_odds_ids"] = id;
    (void)HTTPManager::companyodds_delete(
        parameters,
        guarded([this, reply](bool accepted, const api::Message& tips) {
            // The reply comes first, so the waiting row gets its answer before the reload is
            // started.
            reply(accepted);
            showDeleteTips(tips);
            // The server's list decides what stays.
            loadNewTableData();
        }),
        deleteFailed(reply));
}
