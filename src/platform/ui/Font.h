#pragma once
// A font as screens name it: a face name and a size in points. Rendering maps names to installed fonts.
#include <string>
#include <utility>

namespace ui {

struct Font {
    std::string name;
    double size = 17;

    static Font system(double size) { return Font{"System", size}; }
    static Font boldSystem(double size) { return Font{"System-Bold", size}; }
    static Font named(std::string name, double size) { return Font{std::move(name), size}; }

    bool operator==(const Font&) const = default;
};

}  // namespace ui
