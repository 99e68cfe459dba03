#include "platform/ui/TextInput.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace ui {

Json notificationObject(const View* view) { return Json(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view))); }

bool isNotificationFrom(const Json& object, const View* view) {
    return view && object.is_number_unsigned() &&
           object.get<uint64_t>() == static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view));
}

bool typeText(TextInputParts parts, TextRange range, const std::string& replacement, const TextChangeQuestion& ask,
              const std::function<void(TextRange)>& select) {
    if (ask && !ask(range, replacement)) return false;
    select(range);
    range = parts.selection;
    parts.text = replaceRange(parts.text, range, replacement);
    parts.attributed.reset();
    parts.selection = {range.location + utf16Length(replacement), 0};
    return true;
}

std::optional<TextRange> backspaceRange(const std::string& text, TextRange selection) {
    if (selection.length > 0) return selection;
    if (selection.location == 0) return std::nullopt;
    size_t start = utf16Length(text.substr(0, utf8Offset(text, selection.location - 1)));
    return TextRange{start, selection.location - start};
}

}  // namespace ui
