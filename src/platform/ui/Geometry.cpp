/*
 * Computes overlaps and unions from the min and max edges, so a rectangle with a negative width or
 * height counts as the area it covers, and builds rotated and chained transforms.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ui {

Rect Rect::intersection(const Rect& o) const {
    double left = std::max(minX(), o.minX());
    double top = std::max(minY(), o.minY());
    double right = std::min(maxX(), o.maxX());
    double bottom = std::min(maxY(), o.maxY());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

Rect Rect::unionWith(const Rect& o) const {
    // Without this, an empty rectangle at the origin would stretch the union to (0, 0).
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    double left = std::min(minX(), o.minX());
    double top = std::min(minY(), o.minY());
    double right = std::max(maxX(), o.maxX());
    double bottom = std::max(maxY(), o.maxY());
    return {left, top, right - left, bottom - top};
}

Transform Transform::rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// Order matters: scale(2, 2) then translation(10, 0) takes x = 3 to 16, the reverse to 26.
Transform Transform::concat(const Transform& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx,
            tx * n.b + ty * n.d + n.ty};
}

}  // namespace ui
