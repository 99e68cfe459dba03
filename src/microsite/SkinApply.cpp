/*
 * Asks the server to make a skin the user's current one, and ties the loading HUD to the
 * successful reply.
 */
#include "microsite/SkinApply.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeSupport.h"

void applySkin(int64_t themeId, const ui::ViewPtr& hudView, std::function<void()> applied,
               std::function<void(bool shown, const api::Message& message)> failed) {
    Json parameters = currentUser()->mustParameters();
    // Setting a key throws on a JSON value such as an array, so anything but an object is replaced
    // by an empty one.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["theme_id"] = themeId;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("应用配置中..."), hudView);
    // The request may outlast the screen; a weak pointer keeps it from holding the view alive.
    std::weak_ptr<ui::View> weakView = hudView;
    (void)HTTPManager::setmytheme(
        parameters,
        [weakView, applied](bool, const api::Message&, const Json&) {
            if (auto view = weakView.lock()) HdMsgBox::sharedInstance()->hideAllHUDsInView(view);
            if (applied) applied();
        },
        [failed](bool shown, const api::Message& message) {
            // This path leaves the HUD alone; a caller that wants it gone does so in `failed`.
            if (failed) failed(shown, message);
        });
}
