/*
 * Gives screens one way each to name a user's file, open another screen and report an event.
 */
#include "consult/ConsultScreenParts.h"

#include <nlohmann/json.hpp>

#include "web/WebPageSupport.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHHelper.h"
#include "foundation/QHNoDataCell.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"

namespace consult {

std::filesystem::path userDocument(const std::string& name) {
    std::string folder = "0";
    const auto& id = currentUser()->userid;
    // One character outside 0 to 9 rejects the whole id: "1024" gives the folder 1024, while
    // "10/24" gives "0", so an id can't add path levels. The path is only put together here; no
    // folder is created.
    if (id && !id->empty() && std::all_of(id->begin(), id->end(), [](char c) { return c >= '0' && c <= '9'; }))
        folder = *id;
    return core::AppHome::documents() / folder / name;
}

ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className, const Json& values) {
    return QHHelper::pushScreenNamed(className, host.navigationController(), values);
}

void logEvent(const std::string& event, const std::string& className) {
    services::Analytics::shared().event(event, Json{{"view", className}});
}

}  // namespace consult
