#pragma once
// Internal to render: where the app's bundled resources (images, fonts) live.
#include <filesystem>

namespace render {

// The bundle's resources folder.
std::filesystem::path resourcesDir();

}  // namespace render
