#pragma once
// Makes and measures the rows of the older article lists by each record's kind, and reads the
// reading mode every older list sends as "a_less".
#include <cstdint>

#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

class QHReadV5Factory {
public:
    // The user default of the micro-reading mode: 1 on, 0 (or missing) off.
    static constexpr const char* kReadModelKey = "readV5_readModel";
    static int64_t readModel();

    // A row of the class for items[row]'s "type_id" (1 video, 0 text and picture, any other a
    // picture set), reused from `tableView` when one is free, filled for that record.
    static ui::TableViewCellPtr tableView(ui::TableView& tableView, const Json& items, int64_t row, int32_t isShowMore);
    static double cellHeightwithItems(const Json& items, int64_t row, int32_t isShowMore);
};
