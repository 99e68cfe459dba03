/*
 * Feeds the shared list screen with must-read notices: it sets up the list, requests pages, fills
 * rows, opens a chosen notice in the reader and sends deletions. The user's parameters are read
 * once when the view loads, and each page or delete request starts from a copy of them. Answers go
 * back through callbacks that the base screen supplies.
 */
#include "microsite/QHInsuredmustseeViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"
#include "platform/net/HttpClient.h"
#include "reading/QHReadCommonCell.h"
#include "reading/QHReadWebViewController.h"
#include "web/WebPageSupport.h"

// With a_id "15" and user "8" the address ends in "weiyuedu_info/15/8".
std::string QHInsuredmustseeViewController::readerAddress(const Json& record, const std::string& userid) {
    return webMainRestBase() + "weiyuedu_info" + "/" + net::percentEncode(strValue(record, "a_id", "")) + "/" +
           net::percentEncode(userid);
}

void QHInsuredmustseeViewController::viewDidLoad() {
    MicrositeListScreen::viewDidLoad();
    dic = currentUser()->mustParameters();
    // Requests add string keys to this value, which the JSON library refuses on text or an array,
    // so anything but an object is replaced by an empty one.
    if (!dic.is_object()) dic = Json::object();
    // Page by page, the footer staying after a short page; the row leaves at once and comes
    // back when the server keeps the notice.
    Kind kind{"投保须知", "a_id", DeleteOrder::BeforeAnswer, true};
    kind.addBar = false;
    kind.hidesFooterWhenShort = false;
    buildList(kind);
}

void QHInsuredmustseeViewController::viewWillAppear(bool animated) {
    MicrositeListScreen::viewWillAppear(animated);
    // Reconnects the table after viewWillDisappear cleared its delegate; without this, a return
    // from the reader would leave row taps unheard.
    if (table) table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
}

void QHInsuredmustseeViewController::viewWillDisappear(bool animated) {
    // A half-open delete button closes when the screen leaves.
    MicrositeListScreen::viewWillDisappear(animated);
    if (table) table->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
}

void QHInsuredmustseeViewController::requestPage(int64_t page) {
    // Working on a copy keeps "action" and "page" out of dic, so they can't leak into a later
    // delete request.
    Json parameters = dic;
    parameters["action"] = "list";
    parameters["page"] = page;
    track(HTTPManager::user_articleList(parameters, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHInsuredmustseeViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHReadCommonCell>(tableView.dequeueReusableCell("QHReadCommonCell"));
    if (!cell) cell = std::make_shared<QHReadCommonCell>(ui::TableViewCellStyle::Default, "QHReadCommonCell");
    // A reused cell still holds its former notice, so the record must be set before updateData
    // draws it.
    cell->dict = record;
    cell->updateData();
    return cell;
}

double QHInsuredmustseeViewController::recordHeight(const Json&) { return QHReadCommonCell::cellForHeight(); }

void QHInsuredmustseeViewController::didSelectRecord(const Json& record) {
    auto reader = std::make_shared<QHReadWebViewController>();
    reader->url = readerAddress(record, currentUser()->userid.value_or(""));
    reader->id_ = longValue(record, "a_id");
    reader->dict = record;
    pushScreen(reader);
}

// The notice is identified by the record's a_id, so the id argument stays unnamed. The same reply
// serves both outcomes, wrapped by deleteFailed for the failing one.
void QHInsuredmustseeViewController::sendDelete(const Json& record, const std::string&, DeleteReply reply) {
    Json parameters = dic;
    parameters["action"] = "delete";
    parameters["a_id"] = longValue(record, "a_id");
    (void)HTTPManager::user_article_delete(parameters, reply, deleteFailed(reply));
}
