#pragma once
// Pieces the customer book's forms (a customer, a policy, a talk record, a schedule, a care
// client) share: the notice alert, the date sheet that slides up from the bottom edge, the
// form table, lifting a text field's row above the keyboard, and a description text view that
// shows a grey placeholder while blank and holds a bounded number of characters.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/DataPickerView.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace customers {

// The screen values of a record form: "userDict" (the customer) and "dict" (the record to edit),
// each taken only as an object.
void takeRecordFormValue(const std::string& key, const Json& value, Json& userDict, std::optional<Json>& dict);

// A "提示" alert with the message and one "确定" button.
void showNotice(const std::string& message);

// The date sheet's frame: shown at the bottom of the screen, or just below it.
ui::Rect dateSheetFrame(bool up);
// A date sheet in date mode, white, below the screen, added to `host`'s view.
std::shared_ptr<DataPickerView> addDateSheet(ui::ViewController& host, std::weak_ptr<DataPickerViewDelegate> delegate);

// A table (plain unless told) below the navigation bar over the rest of the screen, without separators or
// background, added to `host`'s view.
std::shared_ptr<ui::TableView> addFormTable(ui::ViewController& host, std::weak_ptr<ui::TableViewDataSource> dataSource,
                                            std::weak_ptr<ui::TableViewDelegate> delegate,
                                            ui::TableViewStyle style = ui::TableViewStyle::Plain);

// Scrolls `table` so that the row holding `field` stays clear of the keyboard; gives the offset
// before, to go back to when the field returns.
ui::Point liftRowOfField(ui::TableView& table, ui::TextField& field);

// The first row of a record form: the customer's name in blue over a grey line.
ui::TableViewCellPtr customerNameCell(const Json& customer, const std::string& reuseIdentifier = {});

// A description in a text view that shows `placeholder` in grey while blank and holds at most
// `limit` UTF-16 units (the server's count).
struct DescriptionRules {
    const char* placeholder;
    size_t limit;

    // Clears the placeholder as editing starts.
    void begin(ui::TextView& view) const;
    // Puts the placeholder back when editing ends on a blank text.
    void end(ui::TextView& view) const;
    // Return ends editing; an insertion at the caret past the limit is refused whole, with the
    // alert "最多只能输入N个字符".
    bool accepts(ui::TextView& view, ui::TextRange range, const std::string& replacement) const;
    // The text after a change, cut to the limit at whole characters, with the same alert when
    // cut: a paste over a selection or an input method's text that passes it keeps its first
    // `limit` units, and so does a text set longer than the limit (an older record).
    std::string take(ui::TextView& view) const;
};

}  // namespace customers
