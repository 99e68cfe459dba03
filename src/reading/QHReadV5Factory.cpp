/*
 * Turns an article record into a filled table row of the class for its kind, reusing a free row
 * where it can, and passes height questions to the rows' base class.
 */
#include "reading/QHReadV5Factory.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "reading/QHReadBaseCell.h"

namespace {

template <class Row>
std::shared_ptr<QHReadBaseCell> reuseOrMake(ui::TableView& table, const char* identifier) {
    // A reused row returns here with the share handler it got when it was made, so handlers do not
    // pile up.
    if (auto reused = std::dynamic_pointer_cast<Row>(table.dequeueReusableCell(identifier))) return reused;
    auto row = std::make_shared<Row>(ui::TableViewCellStyle::Default, identifier);
    // The row owns the button and the button owns the handler, so a strong pointer here would keep
    // the row alive for good.
    std::weak_ptr<QHReadBaseCell> weak = row;
    row->shareBtn->addTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->shareBtnClick();
        },
        ui::TouchUpInside);
    return row;
}

}  // namespace

int64_t QHReadV5Factory::readModel() { return core::UserDefaults::standard().integerForKey(kReadModelKey); }

ui::TableViewCellPtr QHReadV5Factory::tableView(ui::TableView& table, const Json& items, int64_t row, int32_t isShowMore) {
    // The bounds are tested before indexing; a row outside the array gives a null record.
    const Json record = items.is_array() && row >= 0 && size_t(row) < items.size() ? items[size_t(row)] : Json();
    std::shared_ptr<QHReadBaseCell> cell;
    switch (intValue(record, "type_id")) {
    case 1: cell = reuseOrMake<QHReadVideoCell>(table, "QHReadVideoCell"); break;
    case 0: cell = reuseOrMake<QHReadTxtPicCell>(table, "QHReadTxtPicCell"); break;
    default: cell = reuseOrMake<QHReadCartoonCell>(table, "QHReadCartoonCell"); break;
    }
    cell->dict = record;
    cell->updateDataWithItems(items, row, isShowMore);
    return cell;
}

// Pass the same three arguments as to tableView, or the height may not fit the row.
double QHReadV5Factory::cellHeightwithItems(const Json& items, int64_t row, int32_t isShowMore) {
    return QHReadBaseCell::cellForHeightWithItems(items, row, isShowMore);
}
