#include "platform/ui/TextInput.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace ui {

Json notificationObject(const View* view) { return Json(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view))); }

bool isNotificationFrom(const Json& object, const View* view) {
    return view && object.is_number_unsigned() &&
           object.get<uint64_t>() == static_cast<uint64_t>(reinterpret_cast<uintptr_t>(view));
}

}  // namespace ui
