#include "microsite/QHInsuredmustseeViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadCommonCell.h"
#include "reading/QHReadWebViewController.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kBarHeight = 64;

}  // namespace

std::string QHInsuredmustseeViewController::readerAddress(const Json& record, const std::string& userid) {
    return webMainRestBase() + "weiyuedu_info" + "/" + net::percentEncode(strValue(record, "a_id", "")) + "/" +
           net::percentEncode(userid);
}

void QHInsuredmustseeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("投保须知");
    insuredArray = Json::array();
    tableView = makeMicrositeTable(shared_from_this(), kBarHeight);
    tableView->setRefreshHeader(std::make_shared<ui::RefreshHeader>());
    tableView->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(tableView);
    dic = currentUser()->mustParameters();
    if (!dic.is_object()) dic = Json::object();
    std::weak_ptr<QHInsuredmustseeViewController> weakSelf =
        std::static_pointer_cast<QHInsuredmustseeViewController>(shared_from_this());
    list.attach(tableView, [weakSelf](int64_t page) {
        if (auto self = weakSelf.lock()) self->loadReadList(page);
    });
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->list.isLoading();
    });
    loadNewTableData();
}

void QHInsuredmustseeViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    if (tableView) tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
}

void QHInsuredmustseeViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (!tableView) return;
    // A half-open delete button closes when the screen leaves.
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
    tableView->setEditing(false, false);
}

void QHInsuredmustseeViewController::loadNewTableData() { list.refresh(); }

void QHInsuredmustseeViewController::loadMoreTableData() { list.loadMore(); }

void QHInsuredmustseeViewController::loadReadList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = dic;
    parameters["action"] = "list";
    parameters["page"] = page;
    std::weak_ptr<QHInsuredmustseeViewController> weakSelf =
        std::static_pointer_cast<QHInsuredmustseeViewController>(shared_from_this());
    const auto load = list.generation();
    track(HTTPManager::user_articleList(
        parameters,
        [weakSelf, load](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            showArrivedPage(self->list, load, data, self->insuredArray, *self->tableView, self->view());
        },
        [weakSelf, load](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            showPageFailure(self->list, load, shown, message, self->view());
        }));
}

int64_t QHInsuredmustseeViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(insuredArray.size()); }

ui::TableViewCellPtr QHInsuredmustseeViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHReadCommonCell>(table.dequeueReusableCell("QHReadCommonCell"));
    if (!cell) cell = std::make_shared<QHReadCommonCell>(ui::TableViewCellStyle::Default, "QHReadCommonCell");
    cell->dict = micrositeRecordAt(insuredArray, indexPath);
    cell->updateData();
    return cell;
}

double QHInsuredmustseeViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHReadCommonCell::cellForHeight();
}

void QHInsuredmustseeViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (size_t(indexPath.row) >= insuredArray.size()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    const Json& record = insuredArray[size_t(indexPath.row)];
    auto reader = std::make_shared<QHReadWebViewController>();
    reader->url = readerAddress(record, currentUser()->userid.value_or(""));
    reader->id_ = longValue(record, "a_id");
    reader->dict = record;
    reader->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(reader, true);
}

void QHInsuredmustseeViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= insuredArray.size()) return;
    const Json record = insuredArray[size_t(indexPath.row)];
    const int64_t row = indexPath.row;
    insuredArray.erase(insuredArray.begin() + row);
    (void)tableView->deleteRows({indexPath}, ui::TableViewRowAnimation::Automatic);
    Json parameters = dic;
    parameters["action"] = "delete";
    parameters["a_id"] = longValue(record, "a_id");
    std::weak_ptr<QHInsuredmustseeViewController> weakSelf =
        std::static_pointer_cast<QHInsuredmustseeViewController>(shared_from_this());
    (void)HTTPManager::user_article_delete(
        parameters,
        [weakSelf](bool) {
            if (auto self = weakSelf.lock()) self->tableView->reloadData();
        },
        [weakSelf, record, row](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            // The server kept the notice: it comes back where it stood.
            auto& rows = self->insuredArray;
            rows.insert(rows.begin() + std::min<int64_t>(row, int64_t(rows.size())), record);
            self->tableView->reloadData();
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}
