#include "platform/ui/ImageView.h"

namespace ui {

// Pictures come from render; until a picture reports its size it takes no room.
Size imageSize(const ImagePtr& image) { return {}; }

}  // namespace ui
