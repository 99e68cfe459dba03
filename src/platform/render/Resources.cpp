/*
 * Asks core::Bundle for the resources folder on each call.
 */
#include "platform/render/Resources.h"

#include "platform/core/Bundle.h"

namespace render {

std::filesystem::path resourcesDir() { return core::Bundle::resourcesPath(); }

}  // namespace render
