#pragma once
// Internal to render: where the app's bundled resources (images, fonts) live.
#include <filesystem>

namespace render {

// $TALLYO_RESOURCES when set, else the first "resources" folder found beside or above the program.
std::filesystem::path resourcesDir();

}  // namespace render
