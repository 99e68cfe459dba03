// The copy menu of a piece's text through the X server, as a person uses it: a long press (the
// button held for the recogniser's time on the run loop's clock) or a right click on the text
// shows the bubble, a click on 复制 puts the text on the app's and the desktop's clipboard and
// primary selection, and a click beside the bubble closes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/DesktopWindowTest.h"
#include "media/MediaTestSupport.h"
#include "media/QHMenuLabel.h"
#include "media/QHPieceCell.h"
#include "media/QHReadPieceViewController.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuBubble.h"
#include "platform/ui/MenuController.h"
#include "support/XInput.h"
#include "support/Waits.h"

using tallyo::test::Reply;

namespace {

class MenuInput : public ::testing::Test, public media_test::Fixture {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        Json list = Json::array();
        for (const char* id : {"1", "2"})
            list.push_back({{"jok_id", id}, {"jok_content", std::string("段子") + id}, {"jok_liker", "1"},
                            {"aleradyLike", 0}, {"ue_name", std::string("作者") + id}});
        server.on("/api/jokes/lists", Reply::envelope(0, "", list));
        feed = push(std::make_shared<QHReadPieceViewController>());
        ASSERT_TRUE(waitUntil([&] { return feed->rows().size() == 2; }));
        cell = std::dynamic_pointer_cast<QHPieceCell>(feed->table->cellForRow({0, 1}));
        ASSERT_TRUE(cell);
        tallyo::test::presentWithInput(delegate->window, window, input);
    }
    void TearDown() override {
        ui::MenuController::shared().setMenuVisible(false);
        input.reset();
        window.reset();
    }

    static ui::Point centreOf(const ui::View& view) {
        ui::Rect b = view.bounds();
        return view.convertPointTo({b.midX(), b.midY()}, nullptr);
    }
    // Where a person clicks 复制: the middle of the bubble's item.
    static std::optional<ui::Point> copyItem() {
        auto bubble = ui::MenuController::shared().menuView();
        if (!bubble) return std::nullopt;
        for (const auto& button : bubble->buttons())
            if (button->currentTitle() == "复制") return centreOf(*button);
        return std::nullopt;
    }
    // The desktop clipboard's text, read back through GTK.
    std::optional<std::string> desktopClipboard() {
        bool answered = false;
        std::optional<std::string> text;
        ui::Clipboard::shared().readText([&](ui::ClipboardText read) {
            if (read.text) text = *read.text;
            answered = true;
        });
        waitUntil([&] { return answered; }, 10);
        return text;
    }

    std::shared_ptr<QHReadPieceViewController> feed;
    std::shared_ptr<QHPieceCell> cell;
    std::unique_ptr<desktop::Window> window;
    std::unique_ptr<tallyo::test::XInput> input;
};

}  // namespace

TEST_F(MenuInput, ALongPressOrARightClickOnTheTextThenAClickOnCopyCopiesIt) {
    auto& menu = ui::MenuController::shared();
    const double hold = 0.5;  // the text's long-press recogniser's time
    struct Case {
        const char* name;
        std::function<void(tallyo::test::XInput&, ui::Point)> press;
    } cases[] = {
        {"a long press",
         [&](tallyo::test::XInput& x, ui::Point at) {
             x.moveTo(at);
             x.press();
             x.sync();
             core::RunLoop::main().advance(hold);
             x.release();
             x.sync();
         }},
        {"a right click",
         [&](tallyo::test::XInput& x, ui::Point at) {
             x.click(at, 3);
             x.sync();
         }},
    };
    for (const auto& c : cases) {
        ui::Clipboard::shared().clear();
        c.press(*input, centreOf(*cell->contentLbl));
        ASSERT_TRUE(waitUntil([&] { return menu.isMenuVisible(); }, tallyo::test::kPageWait)) << c.name;
        EXPECT_NE(cell->contentLbl->backgroundColor(), ui::Color::clear()) << c.name;
        auto item = copyItem();
        ASSERT_TRUE(item) << c.name;

        input->click(*item);
        input->sync();
        EXPECT_FALSE(menu.isMenuVisible()) << c.name;
        EXPECT_EQ(ui::Clipboard::shared().text(), "段子2") << c.name;
        EXPECT_EQ(desktopClipboard(), "段子2") << c.name;
        // Another program reads it from both: a paste and a middle click.
        EXPECT_EQ(input->readSelection("CLIPBOARD"), "段子2") << c.name;
        EXPECT_EQ(input->readSelection("PRIMARY"), "段子2") << c.name;
        EXPECT_EQ(cell->contentLbl->backgroundColor(), ui::Color::clear()) << c.name;
        core::RunLoop::main().advance(2);  // the "复制成功" HUD goes
    }
}

TEST_F(MenuInput, AClickBesideTheBubbleClosesItAndCopiesNothing) {
    auto& menu = ui::MenuController::shared();
    input->moveTo(centreOf(*cell->contentLbl));
    input->press();
    input->sync();
    core::RunLoop::main().advance(0.5);
    input->release();
    input->sync();
    ASSERT_TRUE(menu.isMenuVisible());

    input->click(centreOf(*cell->avatarImgv));
    input->sync();
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(ui::Clipboard::shared().text());
    EXPECT_NE(cell->contentLbl->backgroundColor(), ui::Color::clear()) << "the highlight stays until a scroll";
}
