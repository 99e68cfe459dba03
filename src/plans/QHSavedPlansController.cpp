#include "plans/QHSavedPlansController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"

void QHSavedPlansController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<QHSavedPlansController>(shared_from_this());
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, listTop, screen.width, screen.height - listTop}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    std::weak_ptr<QHSavedPlansController> weak = self;
    list.attach(table, [weak](int64_t page) {
        if (auto screen = weak.lock()) screen->loadPage(page);
    });
    loadNewTableData();
}

void QHSavedPlansController::loadPage(int64_t page) {
    Json parameters = currentUser()->mustParameters();
    parameters["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHSavedPlansController> weak = std::static_pointer_cast<QHSavedPlansController>(shared_from_this());
    const auto load = list.generation();
    sendPage(
        parameters,
        [weak, load](const Json& records) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->list.finish(load, records);
            self->dataArray = self->list.records();
            self->table->reloadData();
        },
        [weak, load](bool shown, const std::optional<std::string>& message) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->list.fail(load);
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

int64_t QHSavedPlansController::numberOfRows(ui::TableView&, int64_t) {
    const auto count = static_cast<int64_t>(dataArray.size());
    return count == 0 && showsNoDataRow() ? 1 : count;
}

double QHSavedPlansController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return dataArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : recordHeight();
}

ui::TableViewCellPtr QHSavedPlansController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        return cell;
    }
    static const Json none;
    return recordCell(tableView, indexPath.row < static_cast<int64_t>(dataArray.size()) ? dataArray[indexPath.row] : none);
}

void QHSavedPlansController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath& indexPath) {
    if (indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    const Json record = dataArray[indexPath.row];
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在删除..."), view());
    std::weak_ptr<QHSavedPlansController> weak = std::static_pointer_cast<QHSavedPlansController>(shared_from_this());
    sendDelete(
        record,
        [weak, record](bool accepted, const std::optional<std::string>& tips) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // A refused delete keeps its row: the record is still on the server.
            if (!accepted) {
                HdMsgBox::sharedInstance()->showHUDTextOnly(tips, 2, self->view());
                self->table->reloadData();
                return;
            }
            Json kept = Json::array();
            int64_t removed = -1;
            for (size_t i = 0; i < self->dataArray.size(); ++i) {
                if (removed < 0 && self->dataArray[i] == record) removed = static_cast<int64_t>(i);
                else kept.push_back(self->dataArray[i]);
            }
            self->dataArray = std::move(kept);
            // The paged list appends the next page to its own records: the deleted one leaves
            // them too, or a load-more would bring it back.
            if (removed >= 0) self->list.removeRecord(static_cast<size_t>(removed));
            if (removed >= 0 && !self->dataArray.empty())
                (void)self->table->deleteRows({{0, removed}}, ui::TableViewRowAnimation::Automatic);
            self->table->reloadData();
        },
        [weak](bool, const std::optional<std::string>& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}

void QHSavedPlansController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (dataArray.empty() || indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    openRecord(dataArray[indexPath.row]);
}
