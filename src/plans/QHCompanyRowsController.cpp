/*
 * Loads companies once and shows them as rows. viewDidLoad puts up an empty table, sends the
 * request and, on the answer, moves the companies that pass keeps() into dataArray. Row count,
 * cell text and taps all read dataArray by row index, so a change to it needs a reloadData after
 * it.
 */
#include "plans/QHCompanyRowsController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"

Json QHCompanyRowsController::parameters() const { return currentUser()->mustParameters(); }

ui::Rect QHCompanyRowsController::tableFrame() const {
    const auto screen = ui::Screen::size();
    return {0, 64, screen.width, screen.height - 64};
}

void QHCompanyRowsController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    dataArray = Json::array();
    auto self = std::static_pointer_cast<QHCompanyRowsController>(shared_from_this());
    table = std::make_shared<ui::TableView>(tableFrame(), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    // The page owns the table, so the table gets only weak pointers back to it.
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
    // Both blocks hold the page weakly and do nothing if the answer comes after it has gone.
    std::weak_ptr<QHCompanyRowsController> weak = self;
    track(HTTPManager::company(
        parameters(),
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // An answer that is not an array adds no rows, but the table is still reloaded.
            if (data.is_array())
                for (const auto& company : data)
                    if (page->keeps(company)) page->dataArray.push_back(company);
            page->table->reloadData();
        },
        // A refusal the server keeps quiet about ends the loading and leaves the list empty.
        [weak](bool shown, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            if (shown) page->showHttpRequestFailMessage(message);
        }));
}

int64_t QHCompanyRowsController::numberOfRows(ui::TableView&, int64_t) { return static_cast<int64_t>(dataArray.size()); }

ui::TableViewCellPtr QHCompanyRowsController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell("UITableViewCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "UITableViewCell");
    // Set on every call, since a reused cell still carries the name of another row.
    cell->textLabel()->setText(plans::textOf(dataArray[indexPath.row], "companyname"));
    return cell;
}

void QHCompanyRowsController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The row is deselected before this check, so its highlight clears even when the tap is
    // ignored. With 3 companies the rows are 0 to 2, and row 3 stops here.
    if (indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    choose(dataArray[indexPath.row]);
}
