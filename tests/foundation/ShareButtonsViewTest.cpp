// The share panel: its layout by share kind and target list, what a tap reports to the sharing
// screen, and the thumbnail fetch the sharing screens use before a share.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Dispatch.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Driver.h"
#include "support/LoopbackServer.h"
#include "support/ReferencePicture.h"
#include "support/Waits.h"

using tallyo::test::LoopbackServer;
using tallyo::test::Reply;

namespace {

// What a sharing screen hears from the panel.
struct Recorder : QHShareButtonsViewDelegate {
    // The two kinds of report are kept apart, so a test sees which callback was used as well as
    // which index it carried.
    std::vector<int> plain;
    std::vector<std::pair<int, bool>> withCard;
    int dismissals = 0;
    void dismissShareButtonsView() override { ++dismissals; }
    void selectShareButton(int index) override { plain.push_back(index); }
    void selectShareButtonWithCard(int index, bool card) override { withCard.emplace_back(index, card); }
};

// A screen that answers only the plain choice.
struct PlainOnly : QHShareButtonsViewDelegate {
    // selectShareButtonWithCard is not overridden here, so a choice reported that way never
    // reaches this list.
    std::vector<int> plain;
    void dismissShareButtonsView() override {}
    void selectShareButton(int index) override { plain.push_back(index); }
};

class ShareButtonsViewTest : public ::testing::Test {
protected:
    // The model has to be in place before the first panel is made, since panel() writes the share
    // kind into it.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        app = std::make_shared<AppDelegateBase>();
        app->globalModel = std::make_shared<GlobalModel>();
        ui::Application::shared().setDelegate(app);
    }

    QHShareButtonsViewPtr panel(int kind, const std::string& list = "") {
        // Set before anything else, because both the height helpers and the finished panel depend
        // on the kind.
        app->globalModel->shareModel = kind;
        const double width = ui::Screen::size().width - 20;
        // An empty list means the panel with its standard six targets, made without a list.
        // Otherwise height and panel are given the same list, so the frame fits the rows.
        auto view = list.empty()
                        ? QHShareButtonsView::make(ui::Rect{0, 0, width, QHShareButtonsView::viewForHeight()})
                        : QHShareButtonsView::make(
                              ui::Rect{0, 0, width, QHShareButtonsView::viewForHeightWithPlatfrom(list)}, list);
        view->delegate = recorder;
        return view;
    }

    // A button's tag is 100 plus its target index, wherever it sits in the grid. The result is
    // null when the panel does not offer that target.
    static std::shared_ptr<ui::Button> target(const QHShareButtonsViewPtr& view, int index) {
        return std::dynamic_pointer_cast<ui::Button>(view->viewWithTag(100 + index));
    }
    // Side of one square target: the panel width less five gaps of 15, shared by four columns. On
    // a screen 375 wide the panel is 355, and (355 - 75) / 4 gives 70.
    static double cell() { return double((float(ui::Screen::size().width - 20) - 75.0f) / 4.0f); }

    std::shared_ptr<AppDelegateBase> app;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

TEST_F(ShareButtonsViewTest, CardCheckAndHeightFollowTheShareKind) {
    // Kinds 1 and 4 carry the card check, which makes the panel 80 higher and moves the title down
    // by 35, from 15 to 50.
    struct Case {
        int kind;
        double height;
        bool check;
        double titleY;
    } cases[] = {{0, 300, false, 15}, {1, 380, true, 50}, {2, 300, false, 15},
                 {3, 300, false, 15}, {4, 380, true, 50}, {5, 300, false, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto view = panel(c.kind);
        EXPECT_EQ(view->frame().height, c.height);
        EXPECT_EQ(view->selectBtn != nullptr, c.check);
        auto title = ui::test::findByText("分享到", view);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->frame().y, c.titleY);
        EXPECT_EQ(ui::test::findByText("分享是否携带微名片", view) != nullptr, c.check);
        if (c.check) {
            // The check starts switched on, so a user who leaves it alone shares with the card.
            EXPECT_TRUE(view->selectBtn->isSelected());
            EXPECT_EQ(view->selectBtn->frame(), (ui::Rect{30, 15, 20, 20}));
        }
        // All six targets on two rows under the title.
        const double s = cell(), top = title->frame().maxY() + 10;
        for (int i = 0; i < 6; ++i) {
            auto button = target(view, i);
            ASSERT_TRUE(button) << i;
            // Four to a row, with a column step of s + 15 and a row step of s + 36. For i = 5 and
            // s = 70 that is column 1, row 1: x = 15 + 85 = 100 and y = top + 106.
            EXPECT_EQ(button->frame(), (ui::Rect{15 + (i % 4) * (s + 15), top + (i / 4) * (s + 36), s, s}));
            EXPECT_TRUE(button->imageForState(ui::ControlStateNormal)) << i;
            EXPECT_TRUE(ui::test::findByText(QHShareButtonsView::showActionButtonTitle(i), view)) << i;
        }
        // The cancel button has no target tag, so it is found by tag 0 together with its width of
        // 35.
        auto cancel = ui::test::findAll([](const ui::View& v) {
            auto* b = dynamic_cast<const ui::Button*>(&v);
            return b && b->tag() == 0 && b->frame().width == 35;
        }, view);
        ASSERT_EQ(cancel.size(), 1u);
        // Centred across the panel. It is 35 high and starts 55 above the bottom edge, which
        // leaves 20 beneath it.
        EXPECT_EQ(cancel[0]->frame(), (ui::Rect{(view->frame().width - 35) / 2, c.height - 55, 35, 35}));
    }
}

TEST_F(ShareButtonsViewTest, TargetTable) {
    const std::pair<const char*, const char*> rows[] = {
        {"common_share_wx", "微信好友"},    {"common_share_pyq", "朋友圈"},    {"common_share_qq", "QQ好友"},
        {"common_share_qzone", "QQ空间"}, {"common_share_sina", "新浪微博"}, {"common_share_msg", "短信"},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(QHShareButtonsView::getImageNameAtIndex(i), rows[i].first);
        EXPECT_EQ(QHShareButtonsView::showActionButtonTitle(i), rows[i].second);
        // The name alone is not enough: the picture must also load, or the button would have
        // nothing to show.
        EXPECT_TRUE(render::Image::named(rows[i].first)) << rows[i].first;
    }
    // One below the first index, one past the last and one far outside: each gives an empty
    // string.
    for (int outside : {-1, 6, 100}) {
        EXPECT_EQ(QHShareButtonsView::getImageNameAtIndex(outside), "");
        EXPECT_EQ(QHShareButtonsView::showActionButtonTitle(outside), "");
    }
}

TEST_F(ShareButtonsViewTest, HeightOfATargetList) {
    const double s = cell();
    // A list's height is its number of rows times s + 36, plus 120. Four entries fill one row and
    // a fifth opens a second. Nine entries, repeats included, need three rows, and kind 1 adds
    // nothing there. Only an empty list falls back to the fixed heights of 300 and 380.
    struct Case {
        std::string list;
        int kind;
        double height;
    } cases[] = {
        {"0", 0, s + 36 + 120},
        {"0,1,2,3", 0, s + 36 + 120},
        {"0,1,2,3,4", 0, (s + 36) * 2 + 120},
        {"0,1,2,3,4,5,0,1,2", 1, (s + 36) * 3 + 120},
        {"", 0, 300},
        {"", 1, 380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        app->globalModel->shareModel = c.kind;
        EXPECT_DOUBLE_EQ(QHShareButtonsView::viewForHeightWithPlatfrom(c.list), c.height);
    }
}

TEST_F(ShareButtonsViewTest, ListedTargetsTakeGridPlacesInListOrder) {
    auto view = panel(0, "0,1,5");
    auto window = ui::test::showInWindow(std::make_shared<ui::ViewController>());
    // A tap needs the view in a window, so the panel is added to one before it is touched.
    window->addSubview(view);
    EXPECT_EQ(target(view, 2), nullptr);
    EXPECT_EQ(target(view, 3), nullptr);
    // Looked up by target, not by place: target 5 has tag 105 although it is the third button.
    auto sms = target(view, 5);
    ASSERT_TRUE(sms);
    // The third entry sits in the third column of the first row.
    EXPECT_EQ(sms->frame().x, 15 + 2 * (cell() + 15));
    EXPECT_EQ(sms->frame().y, target(view, 0)->frame().y);
    EXPECT_TRUE(ui::test::tap(sms));
    // The target index is reported, 5, and not the grid position, 2.
    EXPECT_EQ(recorder->plain, std::vector<int>{5});
}

TEST_F(ShareButtonsViewTest, OddListEntriesNeverCrashAndAreReportedAsLimited) {
    // Entries are read as leading integers; a tap reports at most index 5.
    auto view = panel(0, "9, 2,x,-3,");
    // Tags are 100 plus the number read: 9 gives 109, " 2" gives 102 in spite of the space, "x"
    // reads as 0 and gives 100, and -3 gives 97.
    for (int64_t tag : {109, 102, 100, 97}) {
        auto button = std::dynamic_pointer_cast<ui::Button>(view->viewWithTag(tag));
        ASSERT_TRUE(button) << tag;
        // The handler is called directly, so this panel needs no window.
        view->buttonClick(*button);
    }
    // The limit works upwards only: 9 is reported as 5, while -3 comes through unchanged.
    EXPECT_EQ(recorder->plain, (std::vector<int>{5, 2, 0, -3}));
}

TEST_F(ShareButtonsViewTest, ChoiceIsReportedByShareKind) {
    // Each case expects one report in one of the two lists and nothing in the other. Only kind 1
    // uses the report that carries the card flag.
    struct Case {
        int kind;
        bool uncheck;
        int tapped;
        std::vector<int> plain;
        std::vector<std::pair<int, bool>> withCard;
    };
    const Case cases[] = {
        {0, false, 2, {2}, {}},
        {4, true, 2, {2}, {}},  // kind 4 shows the check but does not report it
        {1, false, 3, {}, {{3, true}}},
        {1, true, 2, {}, {{2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new recorder for each case, made before panel(), which attaches whichever recorder is
        // current.
        recorder = std::make_shared<Recorder>();
        auto view = panel(c.kind);
        // Allowed only for kinds that have the check, since selectBtn is null for the others. The
        // kind 0 case therefore has uncheck set to false.
        if (c.uncheck) view->selectBtnClick(*view->selectBtn);
        view->buttonClick(*target(view, c.tapped));
        EXPECT_EQ(recorder->plain, c.plain);
        EXPECT_EQ(recorder->withCard, c.withCard);
    }
}

TEST_F(ShareButtonsViewTest, KindOneReportsNothingToAScreenWithoutTheCardChoice) {
    auto plainOnly = std::make_shared<PlainOnly>();
    auto view = panel(1);
    // Replaces the recorder that panel() attached.
    view->delegate = plainOnly;
    view->buttonClick(*target(view, 0));
    // The choice is dropped: kind 1 does not fall back to the plain report when the screen lacks
    // the other one.
    EXPECT_TRUE(plainOnly->plain.empty());
}

TEST_F(ShareButtonsViewTest, CancelAsksTheScreenToClose) {
    auto view = panel(1);
    auto screen = std::make_shared<ui::ViewController>();
    auto window = ui::test::showInWindow(screen);
    window->addSubview(view);
    // The check keeps its state between taps.
    EXPECT_TRUE(ui::test::tap(view->selectBtn));
    EXPECT_FALSE(view->selectBtn->isSelected());
    EXPECT_TRUE(ui::test::tap(view->selectBtn));
    EXPECT_TRUE(view->selectBtn->isSelected());
    auto buttons = ui::test::findAll(
        [](const ui::View& v) { return dynamic_cast<const ui::Button*>(&v) && v.frame().width == 35; }, view);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(ui::test::tap(buttons[0]));
    EXPECT_EQ(recorder->dismissals, 1);
    // A gone screen hears nothing and nothing breaks.
    recorder.reset();
    EXPECT_TRUE(ui::test::tap(buttons[0]));
}

TEST_F(ShareButtonsViewTest, PanelDrawsAsTheStoredPicture) {
    struct Case {
        int kind;
        const char* file;
    } cases[] = {{1, "foundation/reference/share_panel_card.png"}, {0, "foundation/reference/share_panel.png"}};
    for (const auto& c : cases) {
        auto view = panel(c.kind);
        // This panel is never put in a window, so its layout is done by hand before the snapshot
        // is taken.
        view->layoutIfNeeded();
        auto outcome = tallyo::test::compareWithReference(render::snapshot(*view, 2), c.file);
        if (outcome == tallyo::test::ReferenceOutcome::Differs) ui::test::screenshotIfFailed(true, "share_panel", view);
    }
}

// ---- Thumbnails for a share.

TEST_F(ShareButtonsViewTest, ThumbnailIsFetchedScaledAndRecompressed) {
    LoopbackServer server;
    // One flat colour, so the centre pixel can be predicted whichever part of the picture the
    // scaling keeps.
    auto picture = render::Image::filled({300, 200}, 1, ui::Color::rgb(0xcc3333));
    server.on("/big.png", Reply::text(picture->encodePNG(), "image/png"));
    server.on("/huge.png", Reply::text(std::string(QHShareContent::kThumbnailMaxBytes + 1, 'x'), "image/png"));
    server.on("/page.html", Reply::text("<html></html>", "text/html"));
    // Late but well inside the deadline, so it still has to end in a picture.
    server.on("/slow.png", Reply::text(picture->encodePNG(), "image/png").delayed(0.5));
    server.on("/gone.png", Reply::withStatus(404));
    struct Case {
        std::string path;
        bool image;
    } cases[] = {{"big.png", true}, {"slow.png", true}, {"huge.png", false}, {"page.html", false}, {"gone.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool called = false;
        ui::ImagePtr result;
        auto task = QHShareContent::fetchThumbnail(server.url(c.path), [&](ui::ImagePtr image) {
            EXPECT_TRUE(dispatch::isMainThread());
            called = true;
            result = image;
        });
        // The main loop keeps turning while the picture comes.
        int passes = 0;
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] {
            ++passes;
            return called;
        }, tallyo::test::kPageWait));
        // A fetch that blocked the main thread until the answer came would already be finished at
        // the first look, and the count would be 1.
        EXPECT_GT(passes, 1);
        // The callback also comes when the fetch fails, then with a null image, so waiting for
        // called works for all five paths.
        ASSERT_EQ(result != nullptr, c.image);
        if (result) {
            // The 300 by 200 picture comes out square, so its proportions are not carried over to
            // the thumbnail.
            EXPECT_EQ(result->size(), (ui::Size{100, 100}));
            auto centre = result->pixel(50, 50);
            // Recompression may shift colours a little, so 24 either way is accepted: red from 180
            // to 228, green from 27 to 75.
            EXPECT_NEAR(centre.r, 0xcc, 24);
            EXPECT_NEAR(centre.g, 0x33, 24);
        }
    }
}

TEST_F(ShareButtonsViewTest, ThumbnailFetchGivesUpAtItsDeadline) {
    LoopbackServer server;
    server.on("/slow.png", Reply::text(render::Image::filled({10, 10}, 1, ui::Color::black())->encodePNG(), "image/png")
                               .delayed(1.0));
    int calls = 0;
    // Starts as a real image, so finding null later proves that the callback passed null and not
    // merely that nothing was stored.
    ui::ImagePtr result = render::Image::filled({1, 1}, 1, ui::Color::black());
    auto task = QHShareContent::fetchThumbnail(server.url("slow.png"), [&](ui::ImagePtr image) {
        ++calls;
        result = image;
    });
    // The virtual clock jumps to one second before the deadline, and the next step of 1.01 goes
    // just past it. No real waiting is involved, so the server's answer is still on its way.
    core::RunLoop::main().advance(QHShareContent::kThumbnailDeadline - 1);
    EXPECT_EQ(calls, 0);
    core::RunLoop::main().advance(1.01);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, nullptr);
    // The late answer changes nothing.
    core::RunLoop::main().runUntil([] { return false; }, 1.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(ShareButtonsViewTest, CancelledThumbnailFetchCallsNothing) {
    LoopbackServer server;
    server.on("/slow.png", Reply::text(render::Image::filled({10, 10}, 1, ui::Color::black())->encodePNG(), "image/png")
                               .delayed(0.3));
    bool called = false;
    auto task = QHShareContent::fetchThumbnail(server.url("slow.png"), [&](ui::ImagePtr) { called = true; });
    // Cancelled before the main loop has turned, so no callback can have run yet. The 0.8 seconds
    // that follow outlast the 0.3 second delay and would let a late one show up.
    task->cancel();
    core::RunLoop::main().runUntil([] { return false; }, 0.8);
    EXPECT_FALSE(called);
}
