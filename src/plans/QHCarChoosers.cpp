/*
 * Runs a pick-one list: the base class builds the table, fills dataArray, draws a text per row and
 * passes the tapped row on. Subclasses supply the request, the text and the answer to their own
 * delegate. Server lists start empty and are filled when the reply arrives, while the discount
 * list is filled in its constructor and skips the request. A successful answer pops the page.
 */
#include "plans/QHCarChoosers.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"

void QHCarChooserController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(pageTitle());
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHCarChooserController>(shared_from_this());
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    // The lines of empty rows below the last one, unless an empty footer view ends them.
    table->setSeparatorsBelowRows(true);
    // A list that returns false from emptyFooter, as the vehicle types do, keeps the separators
    // running below its last row.
    if (emptyFooter()) table->setTableFooterView(std::make_shared<ui::View>());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);
    // The fixed list stops here: its rows were in dataArray before the table was built, so it
    // needs neither a loading display nor a reload.
    if (!asksServer()) return;

    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载数据"), view());
    // The reply may come after the user has left, so the callbacks hold the page weakly and do
    // nothing once it is gone.
    std::weak_ptr<QHCarChooserController> weak = self;
    request(
        [weak](const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Anything other than an array adds no rows; the reload then simply shows an empty
            // list.
            if (data.is_array())
                for (const auto& row : data) page->dataArray.push_back(row);
            page->table->reloadData();
        },
        [weak](const std::optional<std::string>& message) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, page->view());
        });
}

int64_t QHCarChooserController::numberOfRows(ui::TableView&, int64_t) { return static_cast<int64_t>(dataArray.size()); }

ui::TableViewCellPtr QHCarChooserController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell("UITableViewCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "UITableViewCell");
    cell->textLabel()->setText(rowText(dataArray[indexPath.row]));
    return cell;
}

void QHCarChooserController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The index is checked before dataArray is read, so a tap on a row that the data no longer has
    // is ignored.
    if (indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    // The row is delivered before the pop, and the pop depends on it: if the delegate is gone,
    // answer returns false and the page stays open.
    if (!answer(dataArray[indexPath.row])) return;
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- The three lists

std::string QHCarVehicleTypeViewController::rowText(const Json& row) const { return plans::textOf(row, "typeName"); }

// Adapts the three-argument HTTP callbacks to the base class's simpler ones: success passes on
// only the data, failure only the message.
void QHCarVehicleTypeViewController::request(std::function<void(const Json&)> done,
                                            std::function<void(const std::optional<std::string>&)> fail) {
    track(HTTPManager::getVehicleType(
        currentUser()->mustParameters(), [done](bool, const api::Message&, const Json& data) { done(data); },
        [fail](bool, const api::Message& message) { fail(message); }));
}

// Locking keeps the form alive during the call, and the same pointer then tells the base class
// whether anyone received the row.
bool QHCarVehicleTypeViewController::answer(const Json& row) {
    auto form = delegate.lock();
    if (form) form->getCarVehicleTypeMessage(row);
    return form != nullptr;
}

std::string QHThirdCoverageViewController::rowText(const Json& row) const { return plans::textOf(row, "thirdName"); }

void QHThirdCoverageViewController::request(std::function<void(const Json&)> done,
                                           std::function<void(const std::optional<std::string>&)> fail) {
    track(HTTPManager::getThirdBaoe(
        currentUser()->mustParameters(), [done](bool, const api::Message&, const Json& data) { done(data); },
        [fail](bool, const api::Message& message) { fail(message); }));
}

bool QHThirdCoverageViewController::answer(const Json& row) {
    auto form = delegate.lock();
    if (form) form->getThirdCoverageMessage(row);
    return form != nullptr;
}

Json QHDiscountViewController::discounts() {
    Json list = Json::array();
    // Counting in whole tenths avoids the rounding drift of adding 0.1. Both ends are included,
    // which gives 51 rows: 57 becomes "5.7" and 100 becomes "10.0".
    for (int tenths = 50; tenths <= 100; ++tenths)
        list.push_back(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
    return list;
}

std::string QHDiscountViewController::rowText(const Json& row) const { return row.is_string() ? row.get<std::string>() : ""; }

// The form receives the discount as the text shown in the row, not as a JSON value or a number.
bool QHDiscountViewController::answer(const Json& row) {
    auto form = delegate.lock();
    if (form) form->getDiscountMessage(rowText(row));
    return form != nullptr;
}
