// The reply chat bar (its send debounce, placeholder and keyboard moves), the open-name dialog's
// one pending choice, and the dialogue container: its tabs, and its strip as the one bar over its
// pages, carrying the agent zone's "创建".
#include <optional>

#include "consult/QHAgentoneViewController.h"
#include "consult/QHClientConsultViewController.h"
#include "consult/QHClientOne2OneViewController.h"
#include "consult/QHConsultViewController.h"
#include "consult/QHDialogueViewController.h"
#include "consult/QHReplyChatView.h"
#include "consult/QHSelectIsOpenNameView.h"
#include "ConsultScreenTest.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "foundation/JsonData.h"
#include "tools/Extensions/UIColorAdditions.h"

using namespace consult_test;

namespace {

struct BarOwner : QHReplyChatViewDelegate {
    std::vector<std::string> sent;
    std::vector<double> heights;
    int more = 0;
    void sendText(const std::string& text) override { sent.push_back(text); }
    void replyChatViewFrameChange(double height) override { heights.push_back(height); }
    void addMore() override { ++more; }
};

class ConsultWidgets : public ConsultScreenTest {
protected:
    // A bar of `type` at the bottom of a screen in a window.
    std::shared_ptr<QHReplyChatView> bar(int64_t type) {
        auto screen = show(std::make_shared<ui::ViewController>());
        const auto size = ui::Screen::size();
        auto made = QHReplyChatView::make({0, size.height - 60, size.width, 60}, type);
        made->delegate = owner;
        made->addKeyBordObserveNotification();
        screen->view()->addSubview(made);
        return made;
    }
    std::shared_ptr<BarOwner> owner = std::make_shared<BarOwner>();
};

TEST_F(ConsultWidgets, ReplyBarSendsOnceASecondAfterTheLastTap) {
    auto reply = bar(0);
    struct Case {
        std::optional<std::string> text;
        std::vector<std::string> sent;
    } cases[] = {
        {std::nullopt, {}},             // the placeholder itself
        {"   ", {}},                    // spaces only
        {"好的，稍后发您方案", {"好的，稍后发您方案"}},
    };
    for (const auto& c : cases) {
        owner->sent.clear();
        reply->setContentText(c.text);
        for (int tap = 0; tap < 3; ++tap) {
            ASSERT_TRUE(ui::test::tap(reply->sendButton()));
            ui::test::advance(0.4);
        }
        EXPECT_TRUE(owner->sent.empty());
        ui::test::advance(0.7);
        EXPECT_EQ(owner->sent, c.sent);
        // The bar leaves its text for the owner to clear.
        EXPECT_EQ(reply->replyTV()->text(), notEmpty(c.text) ? *c.text : std::string("回复:"));
    }
}

TEST_F(ConsultWidgets, ReplyBarFollowsTheKeyboard) {
    const double h = ui::Screen::size().height;
    const double k = ui::Keyboard::kHeight;
    auto reply = bar(0);
    ASSERT_TRUE(ui::test::type(reply->replyTV(), "你好"));  // the placeholder made room
    ui::test::settle();
    EXPECT_EQ(reply->replyTV()->text(), "你好");
    EXPECT_DOUBLE_EQ(reply->frame().y, h - k - 60);
    EXPECT_EQ(owner->heights.back(), k);

    // The return key closes the keyboard, keeps its line break and brings the bar down.
    ASSERT_TRUE(ui::test::pressReturn(reply->replyTV()));
    ui::test::settle();
    EXPECT_EQ(reply->replyTV()->text(), "你好\n");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(owner->heights.back(), 0);
    EXPECT_DOUBLE_EQ(reply->frame().y, h - 60);

    // Closed another way (the field gives up the keyboard): the bar still comes down.
    ASSERT_TRUE(ui::test::type(reply->replyTV(), "再说"));
    ui::test::settle();
    EXPECT_DOUBLE_EQ(reply->frame().y, h - k - 60);
    reply->replyTV()->resignFirstResponder();
    ui::test::settle();
    EXPECT_DOUBLE_EQ(reply->frame().y, h - 60);

    // reset(): an emptied field gets the placeholder back.
    reply->setContentText("");
    EXPECT_EQ(reply->replyTV()->text(), "回复:");
    ASSERT_TRUE(ui::test::type(reply->replyTV(), "x"));
    ASSERT_TRUE(ui::test::deleteBackward(reply->replyTV()));
    reply->reset();
    ui::test::settle();
    EXPECT_EQ(reply->replyTV()->text(), "回复:");
    EXPECT_DOUBLE_EQ(reply->frame().y, h - 60);
}

TEST_F(ConsultWidgets, TypeOneBarReportsButNeverMoves) {
    auto reply = bar(1);
    const double y = reply->frame().y;
    ASSERT_TRUE(reply->addMoreButton());
    EXPECT_DOUBLE_EQ(reply->replyTV()->frame().x, 60);
    ASSERT_TRUE(ui::test::type(reply->replyTV(), "a"));
    ui::test::settle();
    EXPECT_EQ(owner->heights.back(), ui::Keyboard::kHeight);
    EXPECT_DOUBLE_EQ(reply->frame().y, y);
    ASSERT_TRUE(ui::test::tap(reply->addMoreButton()));
    EXPECT_EQ(owner->more, 1);
    // Without observing, the keyboard is nothing to it.
    reply->removeKeyBordObserveNotification();
    const size_t heard = owner->heights.size();
    reply->replyTV()->resignFirstResponder();
    ui::test::settle();
    EXPECT_EQ(owner->heights.size(), heard);
}

TEST_F(ConsultWidgets, OpenNameDialogReportsTheLastChoiceOnce) {
    struct Owner : QHSelectIsOpenNameViewDelegate {
        std::vector<bool> heard;
        void didSelectIsOpenNameOrNot(bool open) override { heard.push_back(open); }
    };
    auto owner = std::make_shared<Owner>();
    auto dialog = QHSelectIsOpenNameView::make({0, 0, 300, 170});
    dialog->delegate = owner;
    const double c = (300 - 180) / 5.0;
    EXPECT_DOUBLE_EQ(dialog->offButton->frame().x, 2 * c);
    EXPECT_DOUBLE_EQ(dialog->onButton->frame().x, 3 * c + 90);

    dialog->offButtonClick();
    ui::test::advance(0.5);
    dialog->onButtonClick();
    ui::test::advance(0.9);
    EXPECT_TRUE(owner->heard.empty());
    ui::test::advance(0.2);
    EXPECT_EQ(owner->heard, (std::vector<bool>{true}));
    dialog->offButtonClick();
    ui::test::advance(1.0);
    EXPECT_EQ(owner->heard, (std::vector<bool>{true, false}));
}

TEST_F(ConsultWidgets, DialogueContainerTurnsOnlyByItsButtons) {
    auto container = show(std::make_shared<QHDialogueViewController>());
    ui::test::settle();
    ASSERT_EQ(container->buttonArray.size(), 2u);
    const auto& first = container->buttonArray[0];
    const auto& second = container->buttonArray[1];
    EXPECT_EQ(first->tag(), 1000);
    EXPECT_EQ(second->tag(), 1001);
    EXPECT_TRUE(first->isSelected());
    EXPECT_DOUBLE_EQ(first->frame().maxX(), ui::Screen::size().width / 2);
    auto shown = [&] { return container->pager->pageViewController()->viewControllers().front(); };
    EXPECT_EQ(shown(), container->pageContent[0]);

    struct Step {
        const ui::ButtonPtr& button;
        int64_t page;
        const char* event;
    } steps[] = {
        {second, 1, "v6_jl_click_khzx"},
        {second, 1, "v6_jl_click_khzx"},  // the selected tab again: same page, event again
        {first, 0, "v6_jl_click_dlrzq"},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(ui::test::tap(s.button));
        EXPECT_TRUE(s.button->isSelected());
        EXPECT_EQ(s.button->backgroundColor(), UIColor::colorWithHexString("006FCC"));
        EXPECT_EQ(events().back(), s.event);
        ui::test::settle();
        EXPECT_EQ(container->currentPage(), s.page);
        EXPECT_EQ(shown(), container->pageContent[size_t(s.page)]);
    }
    EXPECT_EQ(second->backgroundColor(), ui::Color::clear());
    // No swiping between the pages.
    ui::test::swipe(container->pager->pageViewController()->view(), ui::SwipeLeft);
    ui::test::settle();
    EXPECT_EQ(container->currentPage(), 0);
}

// The tab's own copy has no way back; pushed (for a task of the task hall, or by a page that
// opens it by name) it keeps the back button, which pops it: its swipes only turn its pages.
TEST_F(ConsultWidgets, ConsultationTabPagesItsThreeLists) {
    logIn();
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHClientConsultViewController>("QHClientConsultViewController");
    enum class Opened { AsTheTab, ForATask, ByName };
    struct Case {
        const char* name;
        Opened opened;
    } cases[] = {
        {"the tab's own copy", Opened::AsTheTab},
        {"pushed for task 104", Opened::ForATask},
        {"pushed by name", Opened::ByName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<QHClientConsultViewController> tab;
        if (c.opened == Opened::AsTheTab) {
            tab = show(std::make_shared<QHClientConsultViewController>());
        } else {
            show(std::make_shared<ui::ViewController>());
            if (c.opened == Opened::ForATask)
                QHHelper::pushTaskDetailVCByIndex(104, nav);
            else
                QHHelper::pushScreenNamed("QHClientConsultViewController", nav);
            tab = std::dynamic_pointer_cast<QHClientConsultViewController>(nav->topViewController());
            ASSERT_TRUE(tab);
        }
        ui::test::settle();
        EXPECT_EQ(tab->titleString(), "咨询");
        const bool pushed = c.opened != Opened::AsTheTab;
        EXPECT_EQ(tab->navBarLeftBtn->isHidden(), !pushed);
        ASSERT_EQ(tab->pageContent.size(), 3u);
        EXPECT_EQ(std::static_pointer_cast<QHConsultViewController>(tab->pageContent[0])->consultType, 0);
        EXPECT_TRUE(std::dynamic_pointer_cast<QHClientOne2OneViewController>(tab->pageContent[1]));
        EXPECT_EQ(std::static_pointer_cast<QHConsultViewController>(tab->pageContent[2])->consultType, 2);
        // Only the shown page has loaded.
        EXPECT_TRUE(tab->pageContent[0]->isViewLoaded());
        EXPECT_FALSE(tab->pageContent[1]->isViewLoaded());
        auto mark = ui::test::findByText("1对1", tab->buttonArray[1]);
        ASSERT_TRUE(mark);
        EXPECT_DOUBLE_EQ(mark->frame().x, tab->buttonArray[1]->frame().width / 2 + 26);

        // A swipe over a list page turns the page as the strip does; the mark follows.
        const double third = ui::Screen::size().width / 3;
        ui::test::swipe(tab->pageContent[0]->view(), ui::SwipeLeft);
        ui::test::settle();
        EXPECT_EQ(tab->currentPage(), 1);
        EXPECT_TRUE(tab->buttonArray[1]->isSelected());
        EXPECT_DOUBLE_EQ(tab->underLineView->center().x, third * 1.5);
        ASSERT_TRUE(ui::test::tap(tab->buttonArray[2]));
        ui::test::settle();
        EXPECT_EQ(tab->currentPage(), 2);
        EXPECT_DOUBLE_EQ(tab->underLineView->center().x, third * 2.5);

        // The way back, where there is one, leads back.
        EXPECT_EQ(ui::test::tap(tab->navBarLeftBtn), pushed);
        ui::test::settle();
        EXPECT_EQ(nav->topViewController() == tab, !pushed);
    }
    registry.remove("QHClientConsultViewController");
}

// Each of the tab's pages, pushed by name on its own, shows the bar its pager drew for it, with
// its page's title.
TEST_F(ConsultWidgets, TheTabsPagesPushedOnTheirOwnShowTheirTitles) {
    logIn();
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHConsultViewController>("QHConsultViewController");
    registry.add<QHClientOne2OneViewController>("QHClientOne2OneViewController");
    struct Case {
        const char* name;
        Json values;
        const char* title;
    } cases[] = {
        {"QHConsultViewController", Json::object(), "实时咨询"},
        {"QHConsultViewController", {{"consultType", 2}}, "我已回答"},
        {"QHClientOne2OneViewController", Json::object(), "专业咨询"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        show(std::make_shared<ui::ViewController>());
        auto page = std::dynamic_pointer_cast<QHBaseViewController>(QHHelper::pushScreenNamed(c.name, nav, c.values));
        ASSERT_TRUE(page);
        ui::test::settle();
        EXPECT_FALSE(page->navView->isHidden());
        EXPECT_EQ(page->titleLabel->text(), c.title);
        EXPECT_FALSE(page->navBarLeftBtn->isHidden());
    }
    registry.remove("QHConsultViewController");
    registry.remove("QHClientOne2OneViewController");
}

}  // namespace


TEST_F(ConsultWidgets, DialogueContainerIsTheOneBarOverItsPages) {
    logIn();
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHAgentoneViewController>("QHAgentoneViewController");
    registry.add<QHClientConsultViewController>("QHClientConsultViewController");
    show(std::make_shared<ui::ViewController>());
    auto container = std::make_shared<QHDialogueViewController>();
    nav->pushViewController(container, false);
    ui::test::settle();
    // The way back is on the strip; no page draws a bar of its own, and their title strips sit
    // right under the strip.
    EXPECT_EQ(container->navBarLeftBtn->superview(), container->topBar);
    for (const auto& page : container->pageContent) {
        auto base = std::dynamic_pointer_cast<QHBaseViewController>(page);
        ASSERT_TRUE(base);
        SCOPED_TRACE(base->className());
        EXPECT_TRUE(base->navView->isHidden());
        double top = base->view()->bounds().height;
        for (const auto& part : base->view()->subviews())
            if (part != base->navView) top = std::min(top, part->frame().y);
        EXPECT_DOUBLE_EQ(top, 0);
    }
    // The agent zone's "创建" rides on the strip while that page shows, and opens the composer.
    // It and the way back give way to the tabs: a tap on a tab's outer edge turns the page.
    struct Step {
        size_t tab;
        // Where on the tab, from its left edge (its centre when none).
        std::optional<double> at;
        bool creates;
    } steps[] = {
        {0, std::nullopt, true},
        {1, std::nullopt, false},
        {0, std::nullopt, true},
        {1, container->buttonArray[1]->frame().width - 0.5, false},  // the right edge, beside "创建"
        {0, 0.5, true},                                              // the left edge, beside the way back
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.tab << " at " << s.at.value_or(-1));
        const auto& tab = container->buttonArray[s.tab];
        if (s.at) container->view()->window()->tap(tab->convertPointTo({*s.at, tab->bounds().height / 2}, nullptr));
        else ASSERT_TRUE(ui::test::tap(tab));
        ui::test::settle();
        EXPECT_EQ(top(), "QHDialogueViewController");
        EXPECT_EQ(container->currentPage(), int64_t(s.tab));
        auto create = ui::test::findByText("创建", container->topBar);
        EXPECT_EQ(create != nullptr, s.creates);
        if (!create) continue;
        ASSERT_TRUE(ui::test::tap(create));
        ui::test::settle();
        EXPECT_EQ(top(), "QHCreatePostViewController");
        nav->popViewController(false);
        ui::test::settle();
    }
    ASSERT_TRUE(ui::test::tap(container->navBarLeftBtn));
    ui::test::settle();
    EXPECT_NE(nav->topViewController(), container);
    registry.remove("QHAgentoneViewController");
    registry.remove("QHClientConsultViewController");
}
