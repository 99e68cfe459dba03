#pragma once
// QR symbols (libqrencode) as module grids and as pictures.
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/Color.h"

namespace render {

enum class QRLevel { L, M, Q, H };

// Dark (true) and light modules of the smallest symbol that holds `text` in 8-bit mode, row by
// row. Empty for an empty text or one too long for any symbol.
std::vector<std::vector<bool>> qrModules(const std::string& text, QRLevel level = QRLevel::L);

// The symbol drawn into a square of `side` pixels (scale 1): `quietZone` light modules on each
// side, so a module is side / (modules across + 2 x quietZone) pixels; dark modules filled squares
// in `dark`, light ones transparent. nullptr when there is no symbol or no room.
ImagePtr qrImage(const std::string& text, double side, int quietZone = 3, QRLevel level = QRLevel::L,
                 const ui::Color& dark = ui::Color{0, 0, 0, 1});

}  // namespace render
