#pragma once
// What the consultation and peer screens share besides their rows: a file of the user's own,
// opening another screen by class name with its values, and the analytics events. Their lists
// are PagedListScreens.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/PagedListScreen.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace consult {

// A file of the current user's own: Documents/<userid>/<name> (the folder "0" when the id is not
// a plain number, as an id becomes a folder name only when it is one).
std::filesystem::path userDocument(const std::string& name);

// Makes the screen registered as `className`, hands it `values` (screen values), lets it hide
// the tab bar and pushes it animated on `host`'s stack. Null when the name is not registered or
// `host` is on no stack.
ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className,
                                 const Json& values = Json::object());

// A named event with the attribute "view" = `className`.
void logEvent(const std::string& event, const std::string& className);

}  // namespace consult
