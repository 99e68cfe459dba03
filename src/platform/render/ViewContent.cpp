#include "platform/render/ViewContent.h"

#include "platform/render/Canvas.h"
#include "platform/ui/View.h"

namespace render {

void drawKnownContent(const ui::View&, Canvas&) {}

}  // namespace render
