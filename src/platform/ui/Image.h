#pragma once
// Views hold pictures as shared immutable render::Image values; render defines the class.
#include <memory>

namespace render {
class Image;
}

namespace ui {
using ImagePtr = std::shared_ptr<const render::Image>;
}
