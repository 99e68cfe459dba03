/*
 * Renders view trees to pixels and compares them with stored pictures. The first test builds a
 * whole screen from plain views and two small view classes, then compares one snapshot of it. The
 * second pastes an emoji through the clipboard and a key press, measures how much further the text
 * reaches, then compares a picture too. Snapshots are taken at scale 2, so one point is two pixels
 * and half-point positions land on whole pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/QRCode.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ReferencePicture.h"

// One drawn screen against a stored picture, to catch a renderer that broke (text, pictures,
// stretchable images, clipping, alpha). Set TALLYO_UPDATE_REFERENCE=1 to store a new picture
// after a deliberate change, and look at it before committing.

namespace {

const ui::Color kBlue = ui::Color::rgb(0x0088fb);

class Text : public ui::View {
public:
    Text(ui::Rect frame, std::string text, ui::Font font, ui::Color colour, render::TextBlock block = {})
        : ui::View(frame), text_(std::move(text)), font_(std::move(font)), colour_(colour), block_(std::move(block)) {}
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override {
        canvas.drawText(text_, bounds, font_, colour_, block_);
    }

private:
    std::string text_;
    ui::Font font_;
    ui::Color colour_;
    render::TextBlock block_;
};

// Draws its image across the full bounds, so the frame decides the size and any stretching. A null
// image draws nothing, which matters because `render::qrImage` can return null.
class Picture : public ui::View {
public:
    Picture(ui::Rect frame, render::ImagePtr image) : ui::View(frame), image_(std::move(image)) {}
    void drawContent(render::Canvas& canvas, const ui::Rect& bounds) const override {
        if (image_) canvas.drawImage(*image_, bounds);
    }

private:
    render::ImagePtr image_;
};

// Builds the screen in a fixed 375 x 667 point frame. Child frames are relative to their parent,
// so the line inside the card at y 54.5 lies at 138.5 on the screen. Any change to a frame, colour
// or string here changes the picture and needs a new reference.
ui::ViewPtr makeScreen() {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
    root->setBackgroundColor(ui::Color::rgb(0xf6f6f9));
    auto bar = ui::make<ui::View>(ui::Rect{0, 0, 375, 64});
    bar->setBackgroundColor(kBlue);
    root->addSubview(bar);
    bar->addSubview(ui::make<Picture>(ui::Rect{15, 31.5, 12, 21}, render::Image::named("navBar_back")));
    bar->addSubview(ui::make<Text>(ui::Rect{70, 20, 235, 44}, "登录", ui::Font::named("FZLanTingHeiS-R-GB", 18),
                                   ui::Color::white(), render::TextBlock{.alignment = render::TextAlignment::Center}));

    auto card = ui::make<ui::View>(ui::Rect{15, 84, 345, 110});
    card->setBackgroundColor(ui::Color::white());
    card->setCornerRadius(8);
    card->setBorderWidth(1);
    card->setBorderColor(ui::Color::rgb(0xdddddd));
    card->setClipsToBounds(true);
    root->addSubview(card);
    card->addSubview(ui::make<Text>(ui::Rect{10, 0, 325, 55}, "请输入手机号", ui::Font::named("FZLanTingHeiS-R-GB", 15),
                                    ui::Color::rgb(0x959595)));
    // Half a point high at a half-point offset: at scale 2 it fills exactly one pixel row, 109
    // from the card's top.
    auto line = ui::make<ui::View>(ui::Rect{0, 54.5, 345, 0.5});
    line->setBackgroundColor(ui::Color::rgb(0xdddddd));
    card->addSubview(line);
    render::TextBlock attributed;
    // The runs don't overlap: the first covers "OK" from offset 0, the second starts at 3, after
    // the space. Each leaves out a different optional field, so both partial forms are drawn.
    attributed.runs = {{0, 2, ui::Font::named("Arial-BoldMT", 15), ui::Color::rgb(0xFF3543), std::nullopt},
                       {3, 4, std::nullopt, kBlue, ui::Color::rgb(0xFDA912, 0.3)}};
    card->addSubview(ui::make<Text>(ui::Rect{10, 55, 325, 55}, "OK 已阅读并同意服务条款", ui::Font::named("FZLanTingHeiS-R-GB", 15),
                                    ui::Color::rgb(0x353535), attributed));
    // Starts at y 194, exactly the card's bottom edge (84 + 110). It belongs to the root because
    // the card clips its children and would hide it.
    auto man = ui::make<Picture>(ui::Rect{90, 194, 36, 35}, render::Image::named("login_man"));
    root->addSubview(man);

    // Insets of 9 on a 20-point image leave a 2 x 2 centre to stretch, here to 327 x 26. The
    // corner radius of 6 stays inside the insets, so the corners keep their shape; a radius above
    // 9 would be distorted.
    auto button = ui::make<Picture>(
        ui::Rect{15, 240, 345, 44},
        render::Image::drawn({20, 20}, 2, [](render::Canvas& c) { c.fillRoundedRect({0, 0, 20, 20}, 6, kBlue); })
            ->withCapInsets({9, 9, 9, 9}));
    root->addSubview(button);
    button->addSubview(ui::make<Text>(ui::Rect{0, 0, 345, 44}, "登 录", ui::Font::boldSystem(17), ui::Color::white(),
                                      render::TextBlock{.alignment = render::TextAlignment::Center}));

    // The text is too long for two lines at this width, so the line limit, the spacing and the
    // cut-off all show in the picture.
    auto faded = ui::make<Text>(ui::Rect{15, 300, 345, 60},
                                "保险计划书 Insurance plan proposals, customers, consultations and articles in one place, "
                                "for agents on the move. 很长的一段说明文字在两行后被截断。",
                                ui::Font::system(14), ui::Color::rgb(0x050505),
                                render::TextBlock{.numberOfLines = 2, .lineSpacing = 5});
    faded->setAlpha(0.6);
    root->addSubview(faded);
    // 240 pixels for a 120-point frame match scale 2 one to one, so the code is drawn without
    // resampling.
    root->addSubview(ui::make<Picture>(ui::Rect{127, 380, 120, 120}, render::qrImage("https://kvt10086.example.com/", 240)));
    root->addSubview(ui::make<Text>(ui::Rect{15, 520, 345, 30}, "\xee\x98\x80 \xee\x98\x81 收藏", ui::Font::named("iconfont", 20),
                                    ui::Color::rgb(0xFF3543)));
    return root;
}

}  // namespace

TEST(ReferenceScreen, DrawsAsTheStoredPicture) {
    // The temporary view pointer lives until the end of this full expression, so the tree outlasts
    // the snapshot.
    auto outcome = tallyo::test::compareWithReference(render::snapshot(*makeScreen(), 2), "render/reference/login_like.png");
    // A run that stored the reference is reported as skipped, so it can't pass for a successful
    // comparison.
    if (outcome == tallyo::test::ReferenceOutcome::Stored) GTEST_SKIP() << "reference stored";
}

// A family emoji pasted into a field draws as one picture from the colour emoji font, not as
// four empty boxes.
TEST(ReferenceScreen, APastedEmojiDrawsAsOnePicture) {
    auto window = ui::make<ui::Window>();
    window->makeKeyAndVisible();
    auto field = ui::make<ui::TextField>(ui::Rect{0, 0, 160, 44});
    // The opaque white background keeps empty pixels well above the ink threshold used below.
    field->setBackgroundColor(ui::Color::white());
    field->setFont(ui::Font::system(24));
    field->setText("全家");
    window->addSubview(field);
    // How far the ink of the field's text reaches, in pixels.
    auto inkEnd = [&] {
        const render::ImagePtr drawn = render::snapshot(*field, 2);
        int end = 0;
        for (int y = 0; y < drawn->pixelHeight(); ++y)
            for (int x = 0; x < drawn->pixelWidth(); ++x) {
                const render::Pixel p = drawn->pixel(x, y);
                // The lowest channel decides, so bright colours count as ink too: (255, 200, 50)
                // passes with 50, while white stays at 255.
                if (std::min({p.r, p.g, p.b}) < 160) end = std::max(end, x + 1);
            }
        return end;
    };
    // Measured before the field takes focus, and again after it gives focus up, so a caret can't
    // be counted as ink.
    const int words = inkEnd();
    ASSERT_TRUE(field->becomeFirstResponder());
    // Four people joined by three zero-width joiners. The clipboard is shared, so it is cleared
    // once the paste is done.
    ui::Clipboard::shared().setText("\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466");
    EXPECT_TRUE(window->sendKey({ui::Key::V, false, true}));
    ui::Clipboard::shared().clear();
    field->resignFirstResponder();
    // The joiners must survive the paste; without them the widths below would measure four
    // separate emoji.
    ASSERT_EQ(field->text(), "全家\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466");
    // One emoji is about as wide as its font is high: four boxes would reach four times as far.
    const int emoji = inkEnd() - words;
    // At 24 points and scale 2 an emoji is about 48 pixels wide, so 24 to 72 is accepted. Four
    // boxes would add about 192, which still fits in the 320-pixel field and so would not be
    // hidden by its edge.
    EXPECT_GT(emoji, 24 * 2 / 2);
    EXPECT_LT(emoji, 24 * 2 * 3 / 2);
    auto outcome = tallyo::test::compareWithReference(render::snapshot(*field, 2), "render/reference/pasted_emoji.png");
    if (outcome == tallyo::test::ReferenceOutcome::Stored) GTEST_SKIP() << "reference stored";
    field->removeFromSuperview();
}
