#pragma once
// Points, sizes, rectangles, insets and index paths: the plain values the view tree speaks in.
#include <compare>
#include <cstdint>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static Rect make(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return width < 0 ? x + width : x; }
    double minY() const { return height < 0 ? y + height : y; }
    double maxX() const { return width < 0 ? x : x + width; }
    double maxY() const { return height < 0 ? y : y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return width == 0 || height == 0; }

    // Half-open, as the phone's: a point on the max edge is outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
               o.minY() < maxY();
    }
    // The common part; an empty rectangle at the origin when they do not meet.
    Rect intersection(const Rect& o) const;
    Rect unionWith(const Rect& o) const;
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    Rect inset(const EdgeInsets& e) const {
        return {x + e.left, y + e.top, width - e.left - e.right, height - e.top - e.bottom};
    }

    bool operator==(const Rect&) const = default;
};

// A row (or item) in a section of a list.
struct IndexPath {
    int64_t section = 0;
    int64_t row = 0;

    static IndexPath forRow(int64_t row, int64_t section) { return {section, row}; }
    static IndexPath forItem(int64_t item, int64_t section) { return {section, item}; }
    int64_t item() const { return row; }

    bool operator==(const IndexPath&) const = default;
    auto operator<=>(const IndexPath&) const = default;
};

// A 2-D affine transform (x' = a*x + c*y + tx, y' = b*x + d*y + ty), applied about a view's centre.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform identity() { return {}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform rotation(double radians);
    // This transform followed by `next`.
    Transform concat(const Transform& next) const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool isIdentity() const { return *this == Transform{}; }
    bool operator==(const Transform&) const = default;
};

}  // namespace ui
