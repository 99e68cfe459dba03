// The business card: both QR pictures are real symbols of their texts (vCard escaped, site
// address), tabs and swipes move between the cards, the drawn card's default name, and what a
// text message carries for each card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/QHShareContent.h"
#include "microsite/MicrositeFixture.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/QHECodeViewController.h"
#include "platform/render/Image.h"
#include "platform/render/QRCode.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/TestHygiene.h"

using tallyo::test::MicrositeFixture;

namespace {

// Every module centre of the picture is black where the symbol of `text` is dark and white
// where it is light; the quiet zone is white.
void expectSymbolOf(const ui::ImagePtr& image, const std::string& text) {
    // A failed ASSERT here leaves only this helper; the calling test still goes on with its next
    // line.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 180);
    EXPECT_EQ(image->pixelHeight(), 180);
    const auto modules = render::qrModules(text, render::QRLevel::L);
    ASSERT_FALSE(modules.empty());
    // The quiet zone is three modules wide on each side, hence the six added. A 21-module symbol
    // would give 180 / 27, about 6.67 pixels a module.
    const double side = 180.0 / double(modules.size() + 6);
    size_t wrong = 0;
    for (size_t row = 0; row < modules.size(); ++row)
        for (size_t column = 0; column < modules.size(); ++column) {
            // Three modules of quiet zone plus half a module reach the centre, which keeps the
            // sample clear of the module's blended edges. With 21 modules, column 0 is read at 3.5
            // * 6.67, pixel 23.
            const auto pixel = image->pixel(int((double(column) + 3.5) * side), int((double(row) + 3.5) * side));
            const bool dark = pixel.r < 60 && pixel.g < 60 && pixel.b < 60 && pixel.a == 255;
            const bool white = pixel.r > 200 && pixel.g > 200 && pixel.b > 200 && pixel.a == 255;
            // A grey or transparent pixel is neither dark nor white, so it counts as wrong
            // whichever the module should be. The misses are summed so that a bad picture fails
            // once and not once per module.
            if (modules[row][column] ? !dark : !white) ++wrong;
        }
    EXPECT_EQ(wrong, 0u) << text;
    for (auto corner : {std::pair{1, 1}, std::pair{178, 1}, std::pair{1, 178}, std::pair{178, 178}}) {
        const auto pixel = image->pixel(corner.first, corner.second);
        EXPECT_EQ(pixel.r + pixel.g + pixel.b, 3 * 255);
        EXPECT_EQ(pixel.a, 255);
    }
}

class BusinessCard : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
    // User fields that go into the codes are to be set before this call, as the phone and company
    // are below.
    std::shared_ptr<QHECodeViewController> open() {
        auto card = std::make_shared<QHECodeViewController>();
        show(card);
        ui::test::settle();
        return card;
    }
};

}  // namespace

TEST(BusinessCardText, VCardValuesAreEscapedAndPlainOnesKept) {
    EXPECT_EQ(QHECodeViewController::vCardText("张晓明", "平安人寿", "13800138000"),
              "BEGIN:VCARD\nVERSION:3.0\nN:张晓明\nORG:平安人寿\nTEL:13800138000\nEND:VCARD");
    // An unescaped line break would start a property of its own, such as a second TEL. CRLF
    // becomes one escaped break, not two, and a lone CR counts as a break as well. Backslashes
    // must not be doubled after the other escapes are in, or the one added for "a;b" would itself
    // be doubled.
    struct Case {
        std::string value, escaped;
    } cases[] = {
        {"平安人寿", "平安人寿"},
        {"a;b", "a\\;b"},
        {"a,b", "a\\,b"},
        {"a\\b", "a\\\\b"},
        {"line\nTEL:110", "line\\nTEL:110"},
        {"line\r\nEND:VCARD", "line\\nEND:VCARD"},
        {"cr\rx", "cr\\nx"},
    };
    for (const auto& c : cases) EXPECT_EQ(QHECodeViewController::vCardEscaped(c.value), c.escaped) << c.value;
}

TEST_F(BusinessCard, BothCodesAreSymbolsOfTheirTexts) {
    user()->phone = "13800138000";
    // A bare semicolon separates the parts of ORG in a vCard, so this company shows that the
    // escaping reaches the picture and not just the helper.
    user()->company = "平安人寿;上海分公司";
    auto card = open();
    expectSymbolOf(card->contentImg->image(),
                   "BEGIN:VCARD\nVERSION:3.0\nN:张晓明\nORG:平安人寿\\;上海分公司\nTEL:13800138000\nEND:VCARD");
    EXPECT_EQ(card->shareContent->thumbImage, card->contentImg->image());
    EXPECT_EQ(card->contentLabel->text(), "让客户使用微信扫一扫\n即可添加到通讯录");

    ASSERT_TRUE(ui::test::tap(card->buttonArray[1]));
    ui::test::settle();
    expectSymbolOf(card->contentImg->image(), server.baseUrl() + "site/kvt77/");
    EXPECT_EQ(card->contentLabel->text(), "让客户使用微信扫一扫\n即可查看您的微站");
    // An empty text gives no picture at all, not a symbol of nothing.
    EXPECT_FALSE(QHECodeViewController::codeImage(""));
}

TEST_F(BusinessCard, TabsAndSwipesMoveBetweenTheCards) {
    auto card = open();
    // Each step starts on the tab the one before it left, so the rows depend on their order: the
    // tabs run 0, 2, 2, 1, 0, 1, 0. A left swipe goes one up, a right swipe one down, and neither
    // wraps at the ends.
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t expected;
    } steps[] = {
        {"swipe right on the first stays", [&] { card->handleSwipes(ui::SwipeRight); }, 0},
        {"tap 普通名片", [&] { ui::test::tap(card->buttonArray[2]); }, 2},
        {"swipe left on the last stays", [&] { card->handleSwipes(ui::SwipeLeft); }, 2},
        {"swipe right", [&] { card->handleSwipes(ui::SwipeRight); }, 1},
        {"swipe right again", [&] { card->handleSwipes(ui::SwipeRight); }, 0},
        {"swipe left", [&] { card->handleSwipes(ui::SwipeLeft); }, 1},
        {"tap 通讯录二维码", [&] { ui::test::tap(card->buttonArray[0]); }, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ui::test::settle();
        EXPECT_EQ(card->eCodeType, s.expected);
        EXPECT_EQ(card->curIndex, s.expected);
        for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(card->buttonArray[size_t(i)]->isSelected(), i == s.expected);
        EXPECT_DOUBLE_EQ(card->scrollLine->frame().x, double(s.expected) * card->view()->frame().width / 3);
        // The two code tabs share contentView and the drawn card has normalView, so exactly one of
        // the two shows on each tab.
        EXPECT_EQ(card->normalView->isHidden(), s.expected != 2);
        EXPECT_EQ(card->contentView->isHidden(), s.expected == 2);
    }
    // A real finger: a swipe to the left over the screen shows the next card.
    ASSERT_TRUE(ui::test::swipe(card->contentView, ui::SwipeLeft));
    ui::test::settle();
    // The table ended on tab 0, so one swipe leads to 1.
    EXPECT_EQ(card->eCodeType, 1);
}

TEST_F(BusinessCard, DrawnCardWithoutANameUsesTheDefault) {
    auto background = render::Image::named("home_code_bg");
    ASSERT_TRUE(background);
    auto blank = QHECodeViewController::addText(background, "  ", "平安人寿", "13800138000");
    auto named = QHECodeViewController::addText(background, "Tallyo用户", "平安人寿", "13800138000");
    auto other = QHECodeViewController::addText(background, "张晓明", "平安人寿", "13800138000");
    ASSERT_TRUE(blank && named && other);
    // The card is drawn at two pixels per point of the background's size.
    EXPECT_EQ(blank->pixelWidth(), 2 * int(background->size().width));
    EXPECT_EQ(blank->encodePNG(), named->encodePNG());
    // Without this check the one above would also pass if the name were never drawn.
    EXPECT_NE(blank->encodePNG(), other->encodePNG());
}

TEST_F(BusinessCard, TextMessagesCarryTheCardShown) {
    core::Settings::shared().set("services.sms.canSendText", true);
    auto card = open();
    // The order matters: tab 0 comes first, while the body is still empty. Tab 2 then puts its
    // title there, and tab 1 expects that same text only because it runs after tab 2.
    struct Case {
        int tab;
        const char* body;
    } cases[] = {{0, ""}, {2, "我的名片,请查看"}, {1, "我的名片,请查看"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ui::test::tap(card->buttonArray[size_t(c.tab)]);
        ui::test::settle();
        card->selectShareButton(5);
        ui::test::settle();
        auto composer = std::dynamic_pointer_cast<services::MessageComposeViewController>(card->presentedViewController());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->body, c.body) << "the drawn card's title stays in the payload";
        ASSERT_EQ(composer->attachments.size(), 1u);
        EXPECT_EQ(composer->attachments[0].fileName, "res.jpg");
        EXPECT_EQ(composer->attachments[0].type, "image/jpg");
        auto sent = tallyo::test::pictureFromBytes(composer->attachments[0].data);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->pixelWidth(), card->shareContent->thumbImage->pixelWidth());
        // The composer has to be gone before the next round, which looks at the presented
        // controller again to find its own.
        composer->cancel();
        ui::test::settle();
        EXPECT_FALSE(card->presentedViewController());
    }
    EXPECT_EQ(user()->shareModel, 2);
}
