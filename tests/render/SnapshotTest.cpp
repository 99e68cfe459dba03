/*
 * Builds small view trees in memory, has them drawn into images by render::snapshot or
 * render::writePNG, and checks chosen pixels. Frames are given in points and pixels are read at
 * points times the snapshot's scale, so a probe at point 10 of a picture at scale 2 reads pixel
 * 20. The early tests compare against colours worked out by hand from the frames; the last one
 * draws the same look from two different trees and compares the pictures with each other. The
 * tests share only the two helpers below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "support/TestHome.h"
#include "platform/render/Canvas.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using render::Pixel;

namespace {

// A view that draws a green square in its middle through the drawing hook.
class Marker : public ui::View {
public:
    using ui::View::View;
    // The square is placed from the bounds it is handed. With bounds {0, 0, 40, 40} it is {10, 10,
    // 20, 20}, so a Marker at (120, 50) is green from (130, 60) to (150, 80) and leaves the rest
    // of its area as it was.
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override {
        canvas.fillRect({bounds.x + bounds.width / 4, bounds.y + bounds.height / 4, bounds.width / 2, bounds.height / 2},
                        {0, 1, 0, 1});
    }
};

ui::ViewPtr box(const ui::Rect& frame, ui::Color colour) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(colour);
    return view;
}

}  // namespace

// One tree holds a view for each drawing rule, placed so that the probed points don't disturb one
// another. A new view needs a free spot on the 200 by 100 root, or it changes what the existing
// probes read.
TEST(Snapshot, DrawsTheTreeWithItsLook) {
    auto root = box({0, 0, 200, 100}, ui::Color::white());

    auto plain = box({0, 0, 20, 20}, {1, 0, 0, 1});
    // It has the frame of the red view and is added after it, so if it were drawn the probe at
    // (10, 10) would read blue.
    auto hidden = box({0, 0, 20, 20}, {0, 0, 1, 1});
    hidden->setHidden(true);
    auto faded = box({20, 0, 20, 20}, {0, 0, 0, 1});
    faded->setAlpha(0.5);
    auto round = box({40, 0, 40, 40}, {0, 0, 1, 1});
    // Half the side makes the view a circle about (60, 20). The probe at (41.5, 1.5) is some 26
    // points from that centre, beyond the radius of 20, yet still inside the square frame.
    round->setCornerRadius(20);
    auto clipped = box({100, 0, 40, 40}, {1, 1, 0, 1});
    clipped->setClipsToBounds(true);
    clipped->addSubview(box({20, 20, 40, 40}, {1, 0, 0, 1}));  // sticks out, cut off
    auto loose = box({150, 0, 20, 20}, {1, 1, 0, 1});
    // The child covers (160, 10) to (180, 30) in the root while its parent ends at (170, 20), so
    // the probe at (175, 25) can only be magenta if the overflow is drawn.
    loose->addSubview(box({10, 10, 20, 20}, {1, 0, 1, 1}));  // sticks out, drawn
    auto bordered = box({0, 50, 40, 40}, ui::Color::white());
    bordered->setBorderWidth(4);
    bordered->setBorderColor({0, 0, 1, 1});
    bordered->addSubview(box({0, 0, 40, 40}, {1, 0, 0, 1}));  // the border lies over it
    auto scrolled = box({60, 50, 40, 40}, ui::Color::white());
    scrolled->setClipsToBounds(true);
    // The black strip at y 30 of the content lands at the view's top edge, which is root y 50 to
    // 60. Without the shift it would start at y 80, and the probe at y 55 would be white.
    scrolled->setBounds({0, 30, 40, 40});  // content moved up by 30
    scrolled->addSubview(box({0, 30, 40, 10}, {0, 0, 0, 1}));
    auto marker = ui::make<Marker>(ui::Rect{120, 50, 40, 40});
    auto turned = box({170, 60, 20, 10}, {0, 0, 1, 1});
    // The centre (180, 65) stays put, so the view covers x 175 to 185 and y 55 to 75. The probe at
    // (173, 65) was inside the unturned frame and is outside now.
    turned->setTransform(ui::Transform::rotation(M_PI / 2));  // now 10 wide and 20 high about its centre
    // The marker is converted because a braced list needs one element type for the loop to deduce
    // it.
    for (auto& v : {plain, hidden, faded, round, clipped, loose, bordered, scrolled, ui::ViewPtr(marker), turned})
        root->addSubview(v);

    auto image = render::snapshot(*root, 2);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixelWidth(), 400);
    ASSERT_EQ(image->pixelHeight(), 200);
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255}, yellow{255, 255, 0, 255},
        magenta{255, 0, 255, 255}, black{0, 0, 0, 255}, green{0, 255, 0, 255};
    struct Probe {
        double x, y;
        Pixel expected;
        const char* what;
    };
    // Positions are in points of the root. The faded view gives 128 because half of white's 255
    // shows through the black, 127.5 rounded up.
    const Probe probes[] = {
        {10, 10, red, "hidden view not drawn over the red one"},
        {30, 10, {128, 128, 128, 255}, "half alpha black on white"},
        {60, 20, blue, "rounded view's middle"},
        {41.5, 1.5, white, "rounded corner cut off"},
        {105, 5, yellow, "clipping view's own background"},
        {130, 30, red, "child inside the clipping view"},
        {145, 45, white, "child outside the clipping view is cut"},
        {175, 25, magenta, "child outside a non-clipping view is drawn"},
        {1, 70, blue, "border over the subview"},
        {20, 70, red, "subview inside the border"},
        {80, 55, black, "bounds origin moves the content"},
        {80, 75, white, "below the moved content"},
        {140, 70, green, "drawing hook"},
        {125, 55, white, "hook draws only its square"},
        {180, 55, blue, "rotated view reaches up"},
        {173, 65, white, "rotated view is narrower"},
    };
    for (const Probe& p : probes) {
        Pixel got = image->pixel(int(p.x * 2), int(p.y * 2));
        // Blending and rounding may move a colour by a step or two, so colours get a tolerance.
        // Alpha gets none, as the opaque white root lies under all the probes.
        EXPECT_NEAR(got.r, p.expected.r, 2) << p.what;
        EXPECT_NEAR(got.g, p.expected.g, 2) << p.what;
        EXPECT_NEAR(got.b, p.expected.b, 2) << p.what;
        EXPECT_EQ(got.a, 255) << p.what;
    }
}

// Covers the round trip through a file, then two failures that must come back as a result: a path
// that can't be written and a view with no area.
TEST(Snapshot, WritesPngFilesAndReportsFailures) {
    auto root = box({0, 0, 30, 20}, {1, 0, 0, 1});
    const std::string path = (tallyo::test::freshHome() / "shot.png").string();
    ASSERT_TRUE(render::writePNG(*root, path, 3).ok());
    auto back = render::Image::fromFile(path);
    ASSERT_NE(back, nullptr);
    // 30 points at scale 3; pixel (45, 30) is then the middle of the 90 by 60 picture.
    EXPECT_EQ(back->pixelWidth(), 90);
    EXPECT_EQ(back->pixel(45, 30), (Pixel{255, 0, 0, 255}));

    EXPECT_FALSE(render::writePNG(*root, "/nonexistent-dir/x.png").ok());
    // A zero width leaves no pixels to draw, so the snapshot is null. Callers have to check for
    // that before using the image.
    auto empty = ui::make<ui::View>(ui::Rect{0, 0, 0, 10});
    EXPECT_EQ(render::snapshot(*empty), nullptr);
    EXPECT_FALSE(render::writePNG(*empty, path).ok());
}

TEST(Snapshot, SystemBarsDrawTheirBackgroundAndHairline) {
    auto root = box({0, 0, 100, 200}, ui::Color::white());
    auto nav = ui::make<ui::NavigationBar>();
    nav->setFrame({0, 0, 100, 64});
    nav->barTintColor = ui::Color::rgb(0x0088fb);
    auto tabs = ui::make<ui::TabBar>();
    tabs->setFrame({0, 151, 100, 49});
    root->addSubview(nav);
    root->addSubview(tabs);
    auto image = render::snapshot(*root, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(20, 20), (Pixel{0, 0x88, 0xfb, 255})) << "tint colour";
    // The bar ends at point 64, so row 128 is the first row below its frame: the hairline lies
    // outside the bar. Row 132, two points down, must be white again.
    EXPECT_LT(image->pixel(20, 128).r, 200) << "hairline under the navigation bar";
    EXPECT_EQ(image->pixel(20, 132), (Pixel{255, 255, 255, 255})) << "content below it";
    // The tab bar starts at point 151, which is row 302, so row 301 is the last one above it.
    EXPECT_LT(image->pixel(20, 301).r, 200) << "hairline over the tab bar";
    EXPECT_NEAR(image->pixel(20, 350).r, 0xf7, 2) << "default bar grey";
}

// No selection is made here, so the colours also check that the first controller starts out
// selected.
TEST(Snapshot, TabBarShowsItsControllersItems) {
    auto window = ui::make<ui::Window>();
    auto tabs = std::make_shared<ui::TabBarController>();
    std::vector<ui::ViewControllerPtr> controllers;
    for (const char* title : {"首页", "我的"}) {
        auto vc = std::make_shared<ui::ViewController>();
        vc->tabBarItem().title = title;
        vc->tabBarItem().image = render::Image::filled({25, 25}, 2, ui::Color::rgb(0x999999));
        vc->tabBarItem().selectedImage = render::Image::filled({25, 25}, 2, ui::Color::rgb(0x0088fb));
        controllers.push_back(vc);
    }
    controllers[1]->tabBarItem().badgeValue = "2";
    tabs->setViewControllers(controllers);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    auto image = render::snapshot(*window, 2);
    ASSERT_NE(image, nullptr);
    auto at = [&](double x, double y) { return image->pixel(int(x * 2), int(y * 2)); };
    // The bar is taken as the bottom 49 points of a window 375 by 667. Two items share the width,
    // which puts their centres at 93.75 and 281.25.
    const double top = 667 - 49;
    EXPECT_EQ(at(375 / 4.0, top + 19), (Pixel{0, 0x88, 0xfb, 255})) << "selected item's picture";
    // Read left of the centre, because the badge covers the picture's upper right part, where the
    // next probe looks.
    EXPECT_EQ(at(375 * 3 / 4.0 - 6, top + 19), (Pixel{0x99, 0x99, 0x99, 255})) << "other item's picture";
    EXPECT_EQ(at(375 * 3 / 4.0 + 8, top + 11), (Pixel{0xff, 0x3b, 0x30, 255})) << "badge";
    // Titles under the pictures: some dark pixels in each title area.
    for (double cx : {375 / 4.0, 375 * 3 / 4.0}) {
        // Starts at the lightest level, so an area with no title drawn stays at 255 and fails.
        // Steps of half a point visit each pixel column and row at scale 2.
        int darkest = 255;
        for (double y = top + 34; y < top + 47; y += 0.5)
            for (double x = cx - 15; x < cx + 15; x += 0.5) darkest = std::min(darkest, at(x, y).g);
        EXPECT_LT(darkest, 200) << cx;
    }
}

// A view's background under an opaque child is drawn only where it can show. Each case draws a
// red view with a blue child, and the same look as two siblings (the background alone, then the
// child inside a clear view with the parent's geometry), where nothing lies under anything: the
// pictures must agree pixel for pixel.
TEST(Snapshot, ABackgroundUnderAChildShowsWhereverTheChildLetsItShow) {
    struct Case {
        const char* what;
        ui::Rect parentFrame;
        ui::Rect childFrame;
        // Runs twice for a case, on the nested pair and again on the lone child, so it should
        // depend on nothing but the two views it is given.
        std::function<void(ui::View& parent, ui::View& child)> adjust;
    };
    // Leaves a margin of 5 points inside the 50 by 50 canvas, just enough for the larger child,
    // which starts at -5 and fills it.
    const ui::Rect whole{5, 5, 40, 40};
    const auto none = [](ui::View&, ui::View&) {};
    const Case cases[] = {
        {"the child covers it exactly", whole, {0, 0, 40, 40}, none},
        {"the child is larger", whole, {-5, -5, 50, 50}, none},
        {"the edges fall between pixels", {5.25, 5.25, 40, 40}, {0, 0, 40, 40}, none},
        {"the child stops short of an edge", whole, {0, 0, 40, 39.5}, none},
        {"the child is faded", whole, {0, 0, 40, 40}, [](ui::View&, ui::View& c) { c.setAlpha(0.5); }},
        {"the child's colour is half clear", whole, {0, 0, 40, 40},
         [](ui::View&, ui::View& c) { c.setBackgroundColor(ui::Color{0, 0, 1, 0.5}); }},
        {"the child is rounded", whole, {0, 0, 40, 40}, [](ui::View&, ui::View& c) { c.setCornerRadius(8); }},
        {"the child is turned", whole, {0, 0, 40, 40},
         [](ui::View&, ui::View& c) { c.setTransform(ui::Transform::rotation(M_PI / 4)); }},
        {"the child is hidden", whole, {0, 0, 40, 40}, [](ui::View&, ui::View& c) { c.setHidden(true); }},
        {"the parent's content is scrolled past the child", whole, {0, 0, 40, 40},
         [](ui::View& p, ui::View&) { p.setBounds({0, 10, 40, 40}); }},
        {"the parent is rounded and clips", whole, {0, 0, 40, 40}, [](ui::View& p, ui::View&) {
             p.setCornerRadius(10);
             p.setClipsToBounds(true);
         }},
    };
    for (const Case& c : cases) {
        auto nested = box({0, 0, 50, 50}, ui::Color::clear());
        auto parent = box(c.parentFrame, {1, 0, 0, 1});
        auto child = box(c.childFrame, {0, 0, 1, 1});
        // Has to run before the second tree is built, since that tree copies the parent's frame,
        // bounds, corner radius and clipping as they stand after the change.
        c.adjust(*parent, *child);
        parent->addSubview(child);
        nested->addSubview(parent);

        auto apart = box({0, 0, 50, 50}, ui::Color::clear());
        auto background = box(parent->frame(), {1, 0, 0, 1});
        background->setCornerRadius(parent->cornerRadius());
        // Stands in for the parent without its colour. It takes the radius as well as the clipping
        // flag, so that a rounded parent cuts the child along the same curve.
        auto holder = ui::make<ui::View>(parent->frame());
        holder->setBounds(parent->bounds());
        holder->setCornerRadius(parent->cornerRadius());
        holder->setClipsToBounds(parent->clipsToBounds());
        auto alone = box(c.childFrame, {0, 0, 1, 1});
        // The parent's changes were already copied to the holder, so here they go to a throwaway
        // view and only the child's take effect.
        c.adjust(*box(whole, ui::Color::clear()), *alone);
        holder->addSubview(alone);
        // The background goes in first so that the child is painted over it, as in the nested
        // tree.
        apart->addSubview(background);
        apart->addSubview(holder);

        auto drawn = render::snapshot(*nested, 2), expected = render::snapshot(*apart, 2);
        ASSERT_TRUE(drawn && expected) << c.what;
        // Counted rather than expected one by one, so that a mismatch gives one failure with a
        // total instead of up to 10,000 messages for a picture of 100 by 100 pixels.
        int differing = 0;
        for (int y = 0; y < expected->pixelHeight(); ++y)
            for (int x = 0; x < expected->pixelWidth(); ++x) differing += drawn->pixel(x, y) != expected->pixel(x, y);
        EXPECT_EQ(differing, 0) << c.what;
    }
}
