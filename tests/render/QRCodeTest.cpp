/*
 * Checks QR encoding at two stages: the module grid, read as `modules[y][x]`, and the picture
 * drawn from it. The first test pins grid sizes, finder patterns and the capacity limit. The
 * second encodes one text both ways and uses the grid to predict the picture's pixels.
 */
#include <gtest/gtest.h>

#include "platform/render/QRCode.h"

TEST(QRCode, SmallestSymbolWithFinderPatterns) {
    struct Case {
        std::string text;
        size_t modules;
    };
    const Case cases[] = {
        {"hello", 21},                                     // version 1
        {"https://kvt10086.example.com/", 25},             // version 2 (29 bytes at level L)
        {std::string(2953, 'a'), 177},                     // the largest symbol, full
    };
    for (const Case& c : cases) {
        auto modules = render::qrModules(c.text);
        // Must stop the test on a mismatch: with an empty grid, `n - 7` below would wrap around.
        ASSERT_EQ(modules.size(), c.modules) << c.text.size();
        // The three finder patterns: a dark 7 x 7 ring with a dark 3 x 3 centre, light between.
        const size_t n = modules.size();
        for (auto [ox, oy] : {std::pair<size_t, size_t>{0, 0}, {n - 7, 0}, {0, n - 7}}) {
            EXPECT_TRUE(modules[oy][ox]);
            EXPECT_TRUE(modules[oy + 6][ox + 6]);
            EXPECT_FALSE(modules[oy + 1][ox + 1]);
            EXPECT_TRUE(modules[oy + 3][ox + 3]);
        }
    }
    EXPECT_TRUE(render::qrModules("").empty());
    EXPECT_TRUE(render::qrModules(std::string(2954, 'a')).empty()) << "too long for level L";
    EXPECT_EQ(render::qrModules(std::string(2954, 'a'), render::QRLevel::H).size(), 0u);
    // An encoder that folded text to upper case would give both the same grid.
    EXPECT_NE(render::qrModules("Aa"), render::qrModules("aA")) << "case kept";
}

TEST(QRCode, PictureHasAQuietZoneAndSquareModules) {
    const std::string text = "BEGIN:VCARD\nVERSION:3.0\nFN:张三\nTEL:13800000000\nEND:VCARD";
    auto modules = render::qrModules(text);
    ASSERT_FALSE(modules.empty());
    auto image = render::qrImage(text, 180);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 180);
    EXPECT_EQ(image->pixelHeight(), 180);
    // Three quiet modules on each side make the 6: a 33-module grid gives 180 / 39, about 4.6
    // pixels each.
    const double module = 180.0 / (modules.size() + 6);
    // The added half samples a module's centre, away from edges that fall between whole pixels.
    auto at = [&](double mx, double my) { return image->pixel(int((mx + 0.5) * module), int((my + 0.5) * module)); };
    EXPECT_EQ(at(1, 1).a, 0) << "quiet zone is transparent";
    EXPECT_EQ(at(2, 2 + modules.size() + 1).a, 0);
    for (size_t y = 0; y < modules.size(); ++y)
        for (size_t x = 0; x < modules.size(); ++x) {
            render::Pixel p = at(double(x) + 3, double(y) + 3);
            ASSERT_EQ(p.a, modules[y][x] ? 255 : 0) << x << "," << y;
            if (modules[y][x]) {
                ASSERT_EQ(p, (render::Pixel{0, 0, 0, 255}));
            }
        }
    EXPECT_EQ(render::qrImage("", 180), nullptr);
    EXPECT_EQ(render::qrImage("x", 0), nullptr);
}
