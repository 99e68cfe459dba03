/*
 * Reads customer records that arrive as loosely typed JSON and turns them into plain values for
 * the screens to show or send back. The photo readers go through photoEntries(), which takes the
 * list as an array or as JSON text, so callers see one shape. text() is as tolerant for single
 * fields, and firstNumber() builds on it. markMenuButtons() words the menu and markMenuRequest()
 * turns the chosen button into parameters; both read "is_signed", so their order and states must
 * change together.
 */
#include "customers/CustomerRecords.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/PagedList.h"
#include "foundation/QHHelper.h"
#include "platform/core/JsonText.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace customers {

Json photoEntries(const Json& record) {
    if (!record.is_object()) return Json::array();
    auto found = record.find("photos");
    if (found == record.end()) return Json::array();
    if (found->is_array()) return *found;
    if (!found->is_string() || !notEmpty(found->get<std::string>())) return Json::array();
    Json parsed = core::parseJson(found->get<std::string>());
    return parsed.is_array() ? parsed : Json::array();
}

Json photoUrls(const Json& record) {
    Json urls = Json::array();
    for (const auto& entry : photoEntries(record)) urls.push_back(strValue(entry, "url").value_or(""));
    return urls;
}

std::string firstPhotoUrl(const Json& record) {
    const Json entries = photoEntries(record);
    if (entries.empty()) return "";
    return strValue(entries[0], "url").value_or("");
}

std::string text(const Json& record, const std::string& key) {
    if (!record.is_object()) return "";
    return strValue(record, key).value_or("");
}

bool sameRecord(const Json& listed, const Json& copy) {
    // The null test comes first: two records without an identity would otherwise match as null
    // against null.
    const Json id = PagedList::identityKey(idValue(listed, "id"));
    if (!id.is_null()) return PagedList::identityKey(idValue(copy, "id")) == id;
    if (!listed.is_object() || !copy.is_object()) return false;
    // Compared as copies because erase() changes its object: {"name":"A","isOff":true} and
    // {"name":"A"} come out equal.
    Json a = listed, b = copy;
    a.erase("isOff");
    b.erase("isOff");
    return a == b;
}


std::string glyph(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+E601 becomes EE 98 81.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

void pushScreen(const ui::ViewControllerPtr& screen, const std::shared_ptr<ui::NavigationController>& navigation) {
    if (!screen || !navigation) return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

std::vector<std::string> markMenuButtons(const Json& record) {
    const int32_t state = intValue(record, "is_signed");
    return {state == 1 ? "取消准客户" : "标记为准客户", state == 2 ? "取消已签约" : "标记为已签约", "删除该客户"};
}

std::optional<Json> markMenuRequest(const Json& record, int64_t index) {
    // Button numbers run one ahead of the vector from markMenuButtons(): its element 0 is button
    // 1.
    if (index < 1 || index > 3) return std::nullopt;
    Json parameters = mustParameters();
    parameters["id"] = strValue(record, "id").value_or("");
    if (index == 3) {
        parameters["action"] = "del";
        return parameters;
    }
    const int32_t state = intValue(record, "is_signed");
    const int32_t mark = index == 1 ? 1 : 2;
    parameters["action"] = "signed";
    // Choosing the mark already set clears it: state 1 with button 1 sends 0, while state 1 with
    // button 2 sends 2 directly.
    parameters["is_signed"] = state == mark ? 0 : mark;
    return parameters;
}

std::string firstNumber(const Json& record) {
    for (const char* key : {"phone", "phone1", "phone2", "phone3"}) {
        const std::string number = text(record, key);
        if (notEmpty(number)) return number;
    }
    return "";
}

}  // namespace customers
