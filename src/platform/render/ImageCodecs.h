#pragma once
// Internal to render: reading and writing picture files, and pixel filters.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/ImageImpl.h"

namespace render::codecs {

enum class Kind { Unknown, PNG, JPEG, SVG };
Kind sniff(std::string_view bytes);

// Pixels per point SVG pictures are drawn at: sharp on every screen the app draws for.
constexpr double kSvgScale = 3;

// Pictures come from servers: a small file may declare a huge picture, so one larger than this
// (a 48-megapixel photo fits) is refused before its pixels are allocated.
constexpr uint64_t kMaxPixels = 64'000'000;

// True when a bitmap of `width` × `height` pixels (rounded up) stays within kMaxPixels; false for
// sizes that are not positive finite numbers.
bool withinPixelLimit(double width, double height);

SurfacePtr decodePNG(std::string_view bytes);
// `exifOrientation` receives the EXIF orientation value (1 when there is none).
SurfacePtr decodeJPEG(std::string_view bytes, int* exifOrientation);
SurfacePtr rasteriseSVG(std::string_view bytes, double scale);

std::string encodePNG(cairo_surface_t* surface);
std::string encodeJPEG(cairo_surface_t* surface, double quality);

// The EXIF orientation value of a JPEG's APP1 segment payload; 1 when absent or malformed.
int exifOrientation(std::string_view app1);

// A Gaussian blur of standard deviation `sigma` pixels; edges extended. Same size and format.
SurfacePtr gaussianBlur(cairo_surface_t* surface, double sigma);

}  // namespace render::codecs
