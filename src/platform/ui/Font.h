#pragma once
// A font by name and size in points; render maps the names to installed fonts.
#include <string>
#include <utility>

namespace ui {

struct Font {
    std::string name;
    double size = 17;

    // The names the system fonts carry; render maps them like any other name.
    static constexpr const char* kSystemName = "System";
    static constexpr const char* kBoldSystemName = "System-Bold";

    static Font system(double size) { return {kSystemName, size}; }
    static Font boldSystem(double size) { return {kBoldSystemName, size}; }
    static Font named(std::string name, double size) { return {std::move(name), size}; }

    Font withSize(double newSize) const { return {name, newSize}; }
    bool operator==(const Font&) const = default;
};

}  // namespace ui
