/*
 * Gives the plain record lists their table, a bounds-checked way to read a row's record, and one
 * way to end a failed page load. The functions keep no state: the table, the records and the
 * PagedList belong to the caller.
 */
#include "microsite/MicrositeList.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/PagedList.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::TableView> makeMicrositeTable(const std::shared_ptr<ui::ViewController>& screen, double top,
                                                  double bottomGap) {
    const auto size = ui::Screen::size();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, top, size.width, size.height - top - bottomGap},
                                                 ui::TableViewStyle::Plain);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{0, 0, size.width, 0}));
    // The casts give null for a screen that does not implement the interface, so a screen has to
    // derive from both for its rows and taps to work.
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(screen));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(screen));
    return table;
}

Json micrositeRecordAt(const Json& records, const ui::IndexPath& indexPath) {
    if (!records.is_array() || indexPath.row < 0 || size_t(indexPath.row) >= records.size()) return Json();
    return records[size_t(indexPath.row)];
}

void showPageFailure(PagedList& list, PagedList::Generation load, bool shown,
                     const std::optional<std::string>& message, const std::shared_ptr<ui::View>& view) {
    // A refresh may have started a newer load meanwhile. The late failure must then touch nothing,
    // or it would hide the HUD of the load still running.
    if (!list.isCurrent(load)) return;
    list.fail(load);
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view);
    if (shown) HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, view);
}
