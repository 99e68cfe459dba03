/*
 * Encodes text as a grid of QR modules with libqrencode and paints that grid as an image. qrImage
 * builds on qrModules and passes an empty grid on as nullptr.
 */
#include "platform/render/QRCode.h"

#include <cairo.h>
#include <qrencode.h>

#include <cmath>

#include "platform/render/Canvas.h"

namespace render {

std::vector<std::vector<bool>> qrModules(const std::string& text, QRLevel level) {
    if (text.empty() || text.size() > 8000) return {};
    QRecLevel qrLevel = level == QRLevel::L ? QR_ECLEVEL_L
                        : level == QRLevel::M ? QR_ECLEVEL_M
                        : level == QRLevel::Q ? QR_ECLEVEL_Q
                                              : QR_ECLEVEL_H;
    // The length is passed along, so the text may hold NULs; version 0 lets the library pick the
    // smallest symbol that fits.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                     0, qrLevel);
    if (!code) return {};
    std::vector<std::vector<bool>> modules(size_t(code->width), std::vector<bool>(size_t(code->width)));
    // The lowest bit of each byte says whether the module is dark; the others are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) modules[size_t(y)][size_t(x)] = code->data[y * code->width + x] & 1;
    QRcode_free(code);
    return modules;
}

ImagePtr qrImage(const std::string& text, double side, int quietZone, QRLevel level, const ui::Color& dark) {
    auto modules = qrModules(text, level);
    // Written as !(side >= 1) so that NaN is refused too.
    if (modules.empty() || !(side >= 1) || side > 8192 || quietZone < 0) return nullptr;
    // A 21-module symbol with quiet zone 3 is 27 across, so side 270 gives modules of 10 pixels.
    const double across = double(modules.size()) + 2.0 * quietZone;
    const double module = side / across;
    return Image::drawn({side, side}, 1, [&](Canvas& canvas) {
        // Square modules with hard edges: scanners read crisp edges best.
        cairo_set_antialias(canvas.native(), CAIRO_ANTIALIAS_NONE);
        for (size_t y = 0; y < modules.size(); ++y)
            for (size_t x = 0; x < modules.size(); ++x)
                if (modules[y][x])
                    canvas.fillRect({(double(x) + quietZone) * module, (double(y) + quietZone) * module, module, module}, dark);
    });
}

}  // namespace render
