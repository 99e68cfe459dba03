#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/AppHome.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tools/Extensions/UIImageExtensions.h"
#include "tools/Extensions/UIImageResize.h"
#include "support/TestHygiene.h"
#include "tools/Extensions/UIViewExtensions.h"

using render::Image;
using render::ImagePtr;
using render::Orientation;

namespace {

// A picture whose top-left quarter is red and the rest blue, so a turn or a mirror shows.
ImagePtr marked(double width, double height) {
    return Image::drawn({width, height}, 1, [&](render::Canvas& canvas) {
        canvas.fillRect({0, 0, width, height}, ui::Color::rgb(0x0000FF));
        canvas.fillRect({0, 0, width / 2, height / 2}, ui::Color::rgb(0xFF0000));
    });
}

bool isRed(const render::Pixel& p) { return p.r > 200 && p.b < 50; }

// Which quarter of an upright picture is red: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int redQuarter(const ImagePtr& image) {
    int w = image->pixelWidth(), h = image->pixelHeight();
    int points[4][2] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i)
        if (isRed(image->pixel(points[i][0], points[i][1]))) return i;
    return -1;
}

}  // namespace

TEST(UIImageTest, ScaledThumbnailsAreUprightForEveryOrientation) {
    // Where the stored top-left quarter ends up when shown with each orientation.
    struct Case {
        Orientation orientation;
        int quarter;
    } cases[] = {
        {Orientation::Up, 0},           {Orientation::Down, 3},          {Orientation::Left, 2},
        {Orientation::Right, 1},        {Orientation::UpMirrored, 1},    {Orientation::DownMirrored, 2},
        {Orientation::LeftMirrored, 0}, {Orientation::RightMirrored, 3},
    };
    auto raw = marked(200, 100);
    for (const auto& c : cases) {
        auto shown = raw->withOrientation(c.orientation);
        auto thumb = UIImage::imageScaledToSize(shown, {100, 100});
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->pixelWidth(), 100);
        EXPECT_EQ(thumb->pixelHeight(), 100);
        EXPECT_EQ(thumb->orientation(), Orientation::Up);
        EXPECT_EQ(redQuarter(thumb), c.quarter) << static_cast<int>(c.orientation);
        EXPECT_EQ(redQuarter(UIImage::fixOrientation(shown)), c.quarter) << static_cast<int>(c.orientation);
    }
    // A turned photo scaled to 30 x 40 gives a bitmap 40 wide and 30 high.
    auto turned = UIImage::imageScaledToSize(raw->withOrientation(Orientation::Right), {30, 40});
    EXPECT_EQ(turned->pixelWidth(), 40);
    EXPECT_EQ(turned->pixelHeight(), 30);
    // Enlarging works as well as reducing.
    auto grown = UIImage::imageScaledToSize(marked(50, 50), {100, 100});
    EXPECT_EQ(grown->pixelWidth(), 100);
}

TEST(UIImageTest, UploadReductionAndResizing) {
    auto wide = marked(1280, 960);
    auto reduced = Utility::getUploadImage(wide);
    EXPECT_EQ(reduced->size().width, 640);
    EXPECT_EQ(reduced->size().height, 480);
    auto narrow = marked(640, 100);
    EXPECT_EQ(Utility::getUploadImage(narrow), narrow);
    EXPECT_EQ(Utility::getUploadImage(nullptr), nullptr);
    EXPECT_EQ(UIImage::resizeImageWithNewSize(narrow, narrow->size()), narrow);
    EXPECT_EQ(UIImage::resizedImageWithContentMode(narrow, 0, {10, 10}), nullptr);  // unsupported mode
    auto thumb = UIImage::thumbnailImage(wide, 60, 0, 4);
    EXPECT_EQ(thumb->size().width, 60);
    EXPECT_EQ(thumb->size().height, 60);
    auto bordered = UIImage::transparentBorderImage(thumb, 2);
    EXPECT_EQ(bordered->size().width, 64);
    EXPECT_EQ(bordered->pixel(0, 0).a, 0);
}

TEST(UIImageTest, AlphaRoundAndTint) {
    auto photo = tallyo::test::pictureFromBytes(marked(40, 20)->encodeJPEG(0.9));
    ASSERT_TRUE(photo);
    EXPECT_FALSE(UIImage::hasAlpha(photo));
    auto withAlpha = UIImage::imageWithAlpha(photo);
    EXPECT_TRUE(UIImage::hasAlpha(withAlpha));
    EXPECT_EQ(withAlpha->pixelWidth(), photo->pixelWidth());

    auto round = UIImage::roundImage(marked(200, 100));
    EXPECT_EQ(round->size().width, 100);
    EXPECT_EQ(round->size().height, 100);
    EXPECT_EQ(round->pixel(0, 0).a, 0);                                // outside the circle
    EXPECT_TRUE(isRed(round->pixel(round->pixelWidth() / 4 + 5, round->pixelHeight() / 4 + 5)));

    auto shape = Image::drawn({10, 10}, 1, [](render::Canvas& c) { c.fillRect({0, 0, 5, 10}, ui::Color::black()); });
    auto tinted = UIImage::imageWithTintColor(shape, ui::Color::rgb(0x00FF00));
    EXPECT_GT(tinted->pixel(2, 5).g, 200);
    EXPECT_EQ(tinted->pixel(8, 5).a, 0);  // keeps the transparency
}

TEST(UIImageTest, StretchableFromFileOrName) {
    auto path = core::AppHome::tmp() / "bubble.png";
    std::ofstream(path, std::ios::binary) << marked(20, 10)->encodePNG();
    auto fromFile = UIImage::stretchImage(path.string());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->size().width, 20);
    ASSERT_TRUE(fromFile->capInsets());
    EXPECT_EQ(fromFile->capInsets()->left, 10);
    EXPECT_EQ(fromFile->capInsets()->top, 5);
    EXPECT_EQ(fromFile->capInsets()->right, 10);

    auto named = UIImage::stretchImage("navBar_back");
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->capInsets());
    EXPECT_EQ(UIImage::stretchImage("no_such_picture"), nullptr);
    auto centre = UIImage::imageStretchWithCenter(marked(20, 10));
    EXPECT_EQ(centre->capInsets()->left, 9);
    EXPECT_EQ(centre->capInsets()->top, 4);
}

TEST(UIImageTest, WatermarkPlacement) {
    ui::Rect picture{0, 0, 200, 100};
    struct Case {
        int direction;
        ui::Rect expected;
    } cases[] = {
        {0, {10, 10, 20, 10}},   {1, {190, 10, 20, 10}}, {2, {10, 100, 20, 10}},
        {3, {190, 100, 20, 10}}, {4, {100, 55, 20, 10}}, {9, {10, 10, 20, 10}},
    };
    for (const auto& c : cases) {
        auto at = UIImage::rectWithRect(picture, {20, 10}, c.direction, {10, 10});
        EXPECT_EQ(at.x, c.expected.x) << c.direction;
        EXPECT_EQ(at.y, c.expected.y) << c.direction;
    }
    auto marked200 = marked(200, 100);
    auto watermarked = UIImage::waterWithText(marked200, "水印", 3, ui::Color::white(), 12, {-4, -4});
    EXPECT_EQ(watermarked->size().width, 200);
}

TEST(UIImageTest, BlurOverlayComesAndGoes) {
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 50, 50});
    view->setBackgroundColor(ui::Color::rgb(0x0088FB));
    UIView::blur(*view);
    EXPECT_TRUE(view->viewWithTag(-1));
    EXPECT_TRUE(view->viewWithTag(-2));
    UIView::unBlur(*view);
    EXPECT_FALSE(view->viewWithTag(-1));
    EXPECT_FALSE(view->viewWithTag(-2));
    auto label = UIView::labelWithMsg(*view, "hi");
    EXPECT_EQ(label->font(), ui::Font::named("Arial", 10));
}

// The redraws no screen calls yet, each by its stated geometry: a turn as its orientation shows
// the picture, a crop of raw pixels, an aspect fill cut at the centre, a shadow's larger canvas,
// a border mask and a colour mask 10 points larger.
TEST(UIImageTest, TheOtherRedrawsKeepTheirStatedGeometry) {
    auto raw = marked(200, 100);
    struct Turn {
        int orientation;
        int width, height;
        int quarter;  // where the raw top-left quarter lands, as the orientation shows it
    } turns[] = {{1, 200, 100, 3}, {2, 100, 200, 2}, {3, 100, 200, 1}, {4, 200, 100, 1},
                 {5, 200, 100, 2}, {6, 100, 200, 0}, {7, 100, 200, 3}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.orientation);
        auto turned = UIImage::rotate(raw, t.orientation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->pixelWidth(), t.width);
        EXPECT_EQ(turned->pixelHeight(), t.height);
        EXPECT_EQ(redQuarter(turned), t.quarter);
        EXPECT_EQ(redQuarter(UIImage::fixOrientation(raw->withOrientation(Orientation(t.orientation)))), t.quarter);
    }

    // A crop takes raw pixels, whatever the orientation flag says.
    auto crop = UIImage::croppedImage(raw->withOrientation(Orientation::Right), {0, 0, 100, 50});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 100);
    EXPECT_EQ(crop->pixelHeight(), 50);
    EXPECT_TRUE(isRed(crop->pixel(90, 45)));

    // 200 x 100 into 50 x 50: the larger ratio (0.5) gives 100 x 50, 25 cut off each side.
    auto filled = UIImage::imageScaledToSizeWithSameAspectRatio(raw, {50, 50});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelWidth(), 50);
    EXPECT_EQ(filled->pixelHeight(), 50);
    EXPECT_TRUE(isRed(filled->pixel(20, 20)));
    EXPECT_FALSE(isRed(filled->pixel(30, 20)));
    EXPECT_FALSE(isRed(filled->pixel(20, 30)));

    // A shadow's canvas is larger by the larger of the offset and twice the blur on each axis;
    // the picture stands at the larger of the blur and the negative offset.
    auto small = marked(20, 10);
    const ui::Color grey = ui::Color::rgb(0x808080);
    EXPECT_EQ(UIImage::imageWithShadow(small, &grey, {0, 0}, 0), small);
    struct Shadow {
        ui::Size offset;
        double blur;
        ui::Size size;
        ui::Point redAt;  // inside the picture's red quarter, in the canvas
    } shadows[] = {{{4, 6}, 0, {24, 16}, {2, 2}}, {{-4, 0}, 0, {24, 10}, {6, 2}}, {{0, 0}, 3, {26, 16}, {5, 5}}};
    for (const auto& s : shadows) {
        SCOPED_TRACE(s.offset.width * 100 + s.offset.height * 10 + s.blur);
        auto shadowed = UIImage::imageWithShadow(small, &grey, s.offset, s.blur);
        ASSERT_TRUE(shadowed);
        EXPECT_EQ(shadowed->size(), s.size);
        EXPECT_TRUE(isRed(shadowed->pixel(int(s.redAt.x), int(s.redAt.y))));
    }

    // The border mask: black over the border, white inside it.
    auto mask = UIImage::newBorderMask(2, {10, 10});
    ASSERT_TRUE(mask);
    EXPECT_LT(mask->pixel(1, 1).r, 50);
    EXPECT_GT(mask->pixel(2, 2).r, 200);
    EXPECT_GT(mask->pixel(7, 7).r, 200);
    EXPECT_LT(mask->pixel(8, 8).r, 50);

    // The colour mask: the picture's shape in the colour, centred in a canvas 10 points larger.
    auto shape = Image::drawn({10, 10}, 1, [](render::Canvas& c) { c.fillRect({0, 0, 5, 10}, ui::Color::black()); });
    auto coloured = UIImage::maskWithColor(shape, ui::Color::rgb(0x00FF00));
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->size(), (ui::Size{20, 20}));
    EXPECT_GT(coloured->pixel(7, 10).g, 200);
    EXPECT_GT(coloured->pixel(7, 10).a, 200);
    EXPECT_EQ(coloured->pixel(12, 10).a, 0);
    EXPECT_EQ(coloured->pixel(2, 10).a, 0);
}
