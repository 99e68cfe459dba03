/*
 * Builds the form for one talk record on top of the shared record form, which supplies the text,
 * date and photo cells. The record's values live in dictionary: viewDidLoad presets some of them,
 * and recordSaved reads the action back out for its notification. dict marks an edit and must be
 * set before loading, while userDict is the customer the talk belongs to.
 */
#include "customers/QHAddTalkInfoViewController.h"

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextViewCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
const char* const kSaved = "NSNotification_TalkInfo_AddSuccess";
}  // namespace

QHAddTalkInfoViewController::QHAddTalkInfoViewController()
    : CustomerRecordForm({.addTitle = "添加沟通记录",
                          .editTitle = "编辑沟通记录",
                          .save = &HTTPManager::address_book_record,
                          .description = kDescription,
                          .presentsPhotoBrowser = true}) {}

void QHAddTalkInfoViewController::viewDidLoad() {
    CustomerRecordForm::viewDidLoad();
    if (dict) {
        // An edited record names its customer only where it does not name one itself.
        if (!dict->contains("address_book_id")) dictionary["address_book_id"] = longValue(userDict, "id");
        for (const auto& entry : customers::photoEntries(*dict)) imageArray.push_back(entry);
    } else {
        dictionary["can_time"] = getDateString(core::now());
    }
    // Keeps the photo row unfolded.
    dictionary["isOff"] = 0;
    // Must follow the base viewDidLoad, since dataView has to exist by now. The limit is the
    // moment the screen loads and does not advance while it stays open.
    dataView->datePicker->setMaximumDate(core::now());
}

// --- The table

int64_t QHAddTalkInfoViewController::numberOfRows(ui::TableView&, int64_t) { return hasPhotoRow() ? 5 : 4; }

double QHAddTalkInfoViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    // Row 0 is the customer, 1 the text, 2 the date and 3 the photo heading. The default case is
    // row 4, the pictures, which numberOfRows adds only while hasPhotoRow() is true.
    switch (indexPath.row) {
        case 0: return 50;
        case 1: return QHTextViewCell::cellForHeight();
        case 2:
        case 3: return QHLabelValueCell::cellForHeight();
        default: return photoRowHeight();
    }
}

ui::TableViewCellPtr QHAddTalkInfoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: return customerCell();
        case 1: return descriptionCell(tableView, "沟通记录");
        case 2: return timeCell("沟通时间");
        case 3: {
            auto cell = valueCell("添加照片", customers::glyph(0xE63C), false);
            cell->line->setHidden(true);
            cell->valueLabel->setFont(UIFont::iconFont(18));
            cell->valueLabel->setTextColor(UIColor::brandBlue());
            return cell;
        }
        default: return photoCell(tableView);
    }
}

void QHAddTalkInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    view()->endEditing(true);
    if (indexPath.row == 2) slideDateSheet(true);
    else if (indexPath.row == 3) choosePhotos();
}

// --- Save

std::optional<std::string> QHAddTalkInfoViewController::checkBeforeSave() {
    // The text is the one entry checked here; a record without photos passes.
    if (descriptionIsBlank()) return "请输入沟通记录描述";
    return std::nullopt;
}

void QHAddTalkInfoViewController::recordSaved(const Json& data) {
    // A reply that is not an object may be unable to take string keys, so an empty object replaces
    // it. The two keys set below tell a listener what was done and for which customer, overwriting
    // such keys in the reply.
    Json saved = data.is_object() ? data : Json::object();
    saved["action"] = dictionary.value("action", "");
    saved["address_book_id"] = longValue(userDict, "id");
    core::NotificationCenter::defaultCenter().post(kSaved, saved);
}
