#pragma once
// Applying a skin to the agent's micro-site, as the preview and My skins both do it: the
// request, the spinner "应用配置中...", and the broadcast the store re-marks its list from.
#include <cstdint>
#include <functional>

#include "api/HTTPManager.h"
#include "platform/core/Json.h"
#include "platform/ui/View.h"

// Posted with an array holding the applied skin's record (its "isdefault" 1).
inline constexpr const char* kSkinChangedNotification = "NSNotification_skin_changeSkin";

// Sends "setmytheme" for `themeId` with a copy of the user's parameters, the spinner over
// `hudView` while it runs. On success every HUD of the view goes and `applied` runs; on failure
// `failed` gets the failure block's values. The blocks run even when the screen is gone: what
// belongs to a screen checks for it itself.
void applySkin(int64_t themeId, const ui::ViewPtr& hudView, std::function<void()> applied,
               std::function<void(bool shown, const api::Message& message)> failed);
