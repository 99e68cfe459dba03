/*
 * Runs one paged list in two forms, with isImgType choosing the request and the kind of row. The
 * opener's fields must be set before viewDidLoad, which shows the title and starts the first load.
 * The inherited paging code asks for pages through requestPage, whose answers go back to it
 * through pageArrived or pageFailed. Choosing a sort order changes order_ and starts a new load.
 */
#include "reading/QHReadMoreInfoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"
#include "reading/QHImgVideoCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHReadMoreInfoViewController::setScreenValue(const std::string& key, const Json& value) {
    // Takes a boolean or anything convertible to an integer: true and 1 select the column, while 0
    // or a value that can't be converted selects the videos.
    if (key == "isImgType") isImgType = value.is_boolean() ? value.get<bool>() : json_convert::toInt64(value).value_or(0) != 0;
    else if (key == "titleStr") titleStr = json_convert::toText(value).value_or("");
    else if (key == "receiveDict") receiveDict = value;
}

void QHReadMoreInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(titleStr);
    setNavigationBarRightButtonTitle("排序");
    dictionary_ = currentUser()->mustParameters();

    const auto screen = ui::Screen::size();
    buildTable({0, 64, screen.width, screen.height - 64});
    useStandardLook(UIColor::groupedBackground());
    table->setSeparatorInset({0, 0, 0, 0});
    loadNewReadData();
}

void QHReadMoreInfoViewController::requestPage(int64_t page) {
    dictionary_["page"] = page;
    dictionary_["order"] = order_;
    const auto load = list().generation();
    auto done = guarded([this, page, load](bool, const api::Message&, const Json& data) {
        if (!list().isCurrent(load)) return;
        // An answer that is not a list keeps what is shown.
        if (!data.is_null() && !data.is_array()) {
            pageFailed(load, false, std::nullopt);
            return;
        }
        // Null gets here as well as a list, since only other types were turned away above.
        pageArrived(load, data);
        // Written after pageArrived, so list() already holds the new records.
        if (!isImgType && page == 1) Unity::writeFileWithObject(list().records(), "videoList");
    });
    if (isImgType) {
        dictionary_["ca_id"] = longValue(receiveDict, "ca_id");
        track(HTTPManager::v6_read_columns(dictionary_, done, pageFailedBlock()));
    } else {
        track(HTTPManager::v6_video_info(dictionary_, done, pageFailedBlock()));
    }
}

void QHReadMoreInfoViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto self = std::static_pointer_cast<QHReadMoreInfoViewController>(shared_from_this());
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(self),
                                                   "取消", std::nullopt,
                                                   std::vector<std::string>{"时间排序", "浏览量排序"});
    sheet->showInView(view());
}

void QHReadMoreInfoViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    // Cancel has to be ruled out first, or it would fall into the second case below and sort by
    // views.
    if (index == sheet.cancelButtonIndex()) return;
    order_ = index == sheet.firstOtherButtonIndex() ? 1 : 2;
    loadNewReadData();
}

ui::TableViewCellPtr QHReadMoreInfoViewController::recordCell(ui::TableView& tableView, const Json& record) {
    return QHImgVideoCell::rowFor(tableView, record, isImgType ? 0 : 1);
}

double QHReadMoreInfoViewController::recordHeight(const Json&) { return QHImgVideoCell::cellForHeight(); }

// The inherited handling comes first, so the article is marked as read before its row is built
// again. A row without a record is not reloaded.
void QHReadMoreInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    RecordListScreen::didSelectRow(tableView, indexPath);
    if (itemAt(indexPath.row).is_object()) (void)tableView.reloadRows({indexPath}, ui::TableViewRowAnimation::None);
}

void QHReadMoreInfoViewController::didSelectRecord(const Json& found) {
    // A copy, so the record stays valid for the mark below even if the list behind the reference
    // changes during the push.
    const Json record = found;
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
    Unity::markArticleReaded(intValue(record, "a_id"));
}
