#pragma once
// Small pieces the customer book's screens share: reading a record's photos, the current
// user's parameter set, the fonts and glyphs of the rows, and opening a screen by class name
// with its values.
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "platform/core/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace customers {

// The entries of a record's "photos" (the JSON text of an array, or an array): an empty array
// for a missing, blank or unparsable value.
Json photoEntries(const Json& record);
// The "url" of every entry in order; an entry without a text "url" keeps its place with "".
Json photoUrls(const Json& record);
// The first entry's "url", or "" when there is none.
std::string firstPhotoUrl(const Json& record);

// The record's value as text ("" when missing or of another kind).
std::string text(const Json& record, const std::string& key);

// Whether `copy` (a row's changed copy, a saved record) stands for `listed`: one identity, its
// "id" as lists compare it (PagedList::identityKey: 601 and "601" are one record; "0601", "a1" and
// "b2" are others). A record without an identity is only its own copy, its fold ("isOff") aside.
bool sameRecord(const Json& listed, const Json& copy);

// One icon glyph (a private-use code point) as UTF-8.
std::string glyph(char32_t codePoint);

// Pushes `screen` with the tab bar hidden, animated; nothing without a stack.
void pushScreen(const ui::ViewControllerPtr& screen, const std::shared_ptr<ui::NavigationController>& navigation);

// The buttons of a customer's class menu after "取消", by its "is_signed".
std::vector<std::string> markMenuButtons(const Json& record);
// The request parameters for the menu's button `index` (1 prospect, 2 signed, 3 delete) on
// `record`; nullopt for any other button.
std::optional<Json> markMenuRequest(const Json& record, int64_t index);

// The first of "phone", "phone1", "phone2", "phone3" that holds more than spaces, or "".
std::string firstNumber(const Json& record);

}  // namespace customers

// A screen that reads the customer list's loaded records as they are at each use (the search
// filters the list's own array, which the list refills in place on every load).
class QHLiveCustomerRecordsTaker {
public:
    virtual ~QHLiveCustomerRecordsTaker() = default;
    virtual void setLiveCustomerRecords(std::shared_ptr<const Json> records) = 0;
};
