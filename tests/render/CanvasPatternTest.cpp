// Tiled backgrounds and polylines on the canvas, read back pixel by pixel.
#include <gtest/gtest.h>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"

namespace {

// A 4×2-point tile: red on its left half, blue on its right.
render::ImagePtr halfTile(double scale) {
    return render::Image::drawn({4, 2}, scale, [](render::Canvas& canvas) {
        canvas.fillRect({0, 0, 2, 2}, ui::Color{1, 0, 0});
        canvas.fillRect({2, 0, 2, 2}, ui::Color{0, 0, 1});
    });
}

}  // namespace

TEST(CanvasPattern, TilesRepeatFromTheRectsCornerAndStayInside) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const auto tile = halfTile(scale);
        auto image = render::Image::drawn({20, 10}, scale, [&](render::Canvas& canvas) {
            canvas.fill(ui::Color::white());
            canvas.tileImage(*tile, {3, 1, 12, 6});
        });
        auto at = [&](double x, double y) { return image->pixel(int(x * scale), int(y * scale)); };
        // Columns 3-4 red, 5-6 blue, 7-8 red…, from the rect's own left edge.
        for (double x : {3.5, 4.5, 7.5, 11.5}) EXPECT_EQ(at(x, 2.5).r, 255) << x;
        for (double x : {5.5, 6.5, 9.5, 14.5}) EXPECT_EQ(at(x, 2.5).b, 255) << x;
        for (double y : {1.5, 4.5, 6.5}) EXPECT_EQ(at(3.5, y).r, 255) << y;
        // Outside the rect the canvas is untouched.
        for (auto [x, y] : {std::pair{2.5, 2.5}, {15.5, 2.5}, {5.5, 0.5}, {5.5, 7.5}}) {
            const auto p = at(x, y);
            EXPECT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << x << "," << y;
        }
    }
}

TEST(CanvasPattern, PolylinesJoinTheirPointsAndNeedTwo) {
    auto image = render::Image::drawn({40, 40}, 1, [](render::Canvas& canvas) {
        canvas.fill(ui::Color::white());
        canvas.strokePolyline({{5, 30}, {20, 10}, {35, 30}}, ui::Color::black(), 3);
        canvas.strokePolyline({{5, 5}}, ui::Color::black(), 3);
    });
    // On both segments and at the joint; not between the legs nor at the lone point.
    EXPECT_LT(image->pixel(12, 20).r, 100);
    EXPECT_LT(image->pixel(20, 11).r, 100);
    EXPECT_LT(image->pixel(28, 20).r, 100);
    EXPECT_EQ(image->pixel(20, 28).r, 255);
    EXPECT_EQ(image->pixel(5, 5).r, 255);
}
