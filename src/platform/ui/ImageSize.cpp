/*
 * Gives a null picture zero size, so callers need no check.
 */
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"

namespace ui {

Size imageSize(const ImagePtr& image) { return image ? image->size() : Size{}; }

}  // namespace ui
