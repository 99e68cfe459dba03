#pragma once
// What the micro-site's record lists that are not managed lists share: the table they stand
// in, the record a row shows, and a page's answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedList.h"
#include "platform/core/Json.h"

namespace ui {
class TableView;
class View;
class ViewController;
struct IndexPath;
}  // namespace ui

// A plain list from `top` down to `bottomGap` above the screen's foot, fed and answered by
// `screen` (its data source and delegate), clear, with no lines drawn under its last row. The
// screen adds it to its view once it has fitted what else it wants (refresh controls, lines).
std::shared_ptr<ui::TableView> makeMicrositeTable(const std::shared_ptr<ui::ViewController>& screen, double top,
                                                  double bottomGap = 0);

// The record at the row, or null past the end of the list.
Json micrositeRecordAt(const Json& records, const ui::IndexPath& indexPath);

// The request of load `load` failed: unless a refresh superseded it, the list stops waiting, the
// HUDs over `view` go and, where the request says to, the server's message shows for two seconds.
void showPageFailure(PagedList& list, PagedList::Generation load, bool shown,
                     const std::optional<std::string>& message, const std::shared_ptr<ui::View>& view);
