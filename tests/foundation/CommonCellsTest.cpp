// The shared form and list cells: where their parts sit on a 375-point screen, the empty-list
// row's layout, and its feedback link pushing from the right navigation controller.
#include <gtest/gtest.h>

#include "foundation/QHAvatarCell.h"
#include "foundation/QHIconLabelCell.h"
#include "foundation/QHLabelSwitchCell.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHNoDataCell.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/QHTextViewCell.h"
#include "foundation/UIViewHdEx.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// Builds the shared cells directly and checks their frames, texts and what a tap on the feedback
// button pushes. This bare screen reports the class name it is registered under before each test,
// so a test can recognise it on top of a navigation stack. showTabs sets up the controllers and
// emptyRowOn puts an empty-list row on one of their screens; the tap tests need a window, while
// the frame checks work on cells that were never shown. The fixture holds the window and
// controllers, which keeps them alive while a test drives them.
class FeedbackScreen : public ViewController {
public:
    const char* className() const override { return "QHFeedbackViewController"; }
};

class CommonCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        ScreenRegistry::shared().add("QHFeedbackViewController", [] { return std::make_shared<FeedbackScreen>(); });
    }
    // Runs before the fixture's members are destroyed, so a window stored in the fixture is still
    // there to be captured. Tests should therefore assign window rather than keep a local one.
    void TearDown() override { test::screenshotIfFailed(HasFailure(), "common_cells"); }

    // The main tab bar with a navigation controller per tab, and a list screen pushed on tab 0.
    void showTabs() {
        tabs = std::make_shared<TabBarController>();
        first = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        tabs->setViewControllers({first, std::make_shared<NavigationController>(std::make_shared<ViewController>())});
        window = test::showInWindow(tabs);
        list = std::make_shared<ViewController>();
        // Leaves two controllers on the first tab's stack, its root and the list, which the counts
        // in the tap test build on.
        first->pushViewController(list, false);
        test::settle();
    }

    std::shared_ptr<QHNoDataCell> emptyRowOn(const ViewControllerPtr& screen, const Rect& table) {
        auto cell = std::make_shared<QHNoDataCell>();
        // The row takes the table's width and full height but starts at the origin, whatever the
        // table's own position.
        cell->setFrame({0, 0, table.width, QHNoDataCell::cellForHeight(table)});
        cell->updateDataWith(table);
        screen->view()->addSubview(cell);
        // Settles the frames now, since the callers tap the button straight away.
        cell->layoutIfNeeded();
        return cell;
    }

    std::shared_ptr<TabBarController> tabs;
    std::shared_ptr<NavigationController> first;
    ViewControllerPtr list;
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(CommonCellsTest, EmptyRowFillsTheTableWithPictureAndLink) {
    auto cell = std::make_shared<QHNoDataCell>();
    const Rect table{0, 64, 375, 500};
    EXPECT_EQ(QHNoDataCell::cellForHeight(table), 500);
    cell->updateDataWith(table);
    // The picture is centred: (375 - 120) / 2 = 127.5. It ends at 230 and the labels follow with
    // gaps of 5, at 235 and 260.
    EXPECT_EQ(cell->imgView->frame(), (Rect{127.5, 150, 120, 80}));
    EXPECT_EQ(cell->txtLabel->frame(), (Rect{0, 235, 375, 20}));
    EXPECT_EQ(cell->txtLabel2->frame(), (Rect{0, 260, 375, 20}));
    // The button covers the whole second line, so a tap anywhere on it counts, not just on the
    // blue words.
    EXPECT_EQ(cell->yijianBtn->frame(), cell->txtLabel2->frame());
    EXPECT_EQ(cell->txtLabel->text(), "非常抱歉,暂无内容");
    // The quoted "意见反馈", marks included, is the blue part.
    const auto& link = *cell->txtLabel2->attributedText();
    EXPECT_EQ(link.string(), "您也可以前往“意见反馈”提出产品需求");
    // Positions count characters, not UTF-8 bytes: six come before the opening mark, so the blue
    // run is 6 to 11 and both of its edges are tested from either side.
    EXPECT_FALSE(link.attributesAt(5).foregroundColor.has_value());
    EXPECT_EQ(link.attributesAt(6).foregroundColor, Color::rgb(0x0088fb));
    EXPECT_EQ(link.attributesAt(11).foregroundColor, Color::rgb(0x0088fb));
    EXPECT_FALSE(link.attributesAt(12).foregroundColor.has_value());
}

TEST_F(CommonCellsTest, FeedbackLinkPushesFromTheScreenItIsOn) {
    showTabs();
    EXPECT_EQ(UIView::findNavigationController(*list->view()), first);
    auto cell = emptyRowOn(list, {0, 0, 375, 500});
    EXPECT_EQ(UIView::containingViewController(*cell), list);
    EXPECT_EQ(UIView::findNavigationController(*cell->yijianBtn), first);
    ASSERT_TRUE(test::tap(cell->yijianBtn));
    test::settle();
    auto top = first->topViewController();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->className(), "QHFeedbackViewController");
    // The pushed screen asks for the tab bar to be hidden while it is shown.
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());

    // Under a presented screen the presented screen's own navigation controller is used.
    auto presentedList = std::make_shared<ViewController>();
    auto presented = std::make_shared<NavigationController>(presentedList);
    first->presentViewController(presented, false);
    test::settle();
    auto other = emptyRowOn(presentedList, {0, 0, 375, 400});
    ASSERT_TRUE(test::tap(other->yijianBtn));
    test::settle();
    // The presented stack holds its list and the feedback screen. The first one stays at three:
    // root, list and the feedback screen from the earlier tap; a fourth would mean the second push
    // went to the wrong controller.
    EXPECT_EQ(presented->viewControllers().size(), 2u);
    EXPECT_EQ(first->viewControllers().size(), 3u);
}

TEST_F(CommonCellsTest, FeedbackLinkWithoutTabBarOrScreenDoesNothing) {
    auto screen = std::make_shared<ViewController>();
    window = test::showInWindow(screen);
    auto cell = emptyRowOn(screen, {0, 0, 375, 500});
    EXPECT_EQ(UIView::findNavigationController(*cell), nullptr);
    // The tap still lands on the button; with no navigation controller to be found there is simply
    // nowhere to push.
    EXPECT_TRUE(test::tap(cell->yijianBtn));
    // A view whose chain ends without a screen has none.
    auto loose = make<View>();
    EXPECT_EQ(UIView::containingViewController(*loose), nullptr);
}

TEST_F(CommonCellsTest, FormCellsPlaceTheirPartsAcrossTheScreen) {
    // No cell is given a frame or laid out here, so the numbers below must already hold once the
    // constructors have run.
    auto textField = std::make_shared<QHTextFiledCell>();
    auto labelSwitch = std::make_shared<QHLabelSwitchCell>();
    auto labelValue = std::make_shared<QHLabelValueCell>();
    auto iconLabel = std::make_shared<QHIconLabelCell>();
    auto textView = std::make_shared<QHTextViewCell>();
    auto avatar = std::make_shared<QHAvatarCell>();
    struct Case {
        const char* what;
        Rect actual;
        Rect expected;
    };
    // Each row can be checked by its margins. The switch ends at 304 + 51 = 355, 20 short of the
    // edge, and is centred in 45 by (45 - 31) / 2 = 7. The input ends at 325, 10 before the unit,
    // which itself ends at 365. The icon's text ends at 120, exactly where its value begins.
    const Case cases[] = {
        {"text field", textField->editField->frame(), {175, 0, 150, 45}},
        {"unit", textField->unitLabel->frame(), {335, 0, 30, 45}},
        {"field line", textField->line->frame(), {0, 44.5, 375, 0.5}},
        {"switch", labelSwitch->onSwitch->frame(), {304, 7, 51, 31}},
        {"value", labelValue->valueLabel->frame(), {100, 0, 255, 50}},
        {"value arrow", labelValue->arrowImg->frame(), {357, 18.5, 8, 13}},
        {"icon", iconLabel->iconImageView->frame(), {20, 15, 20, 20}},
        {"icon text", iconLabel->txtLabel->frame(), {50, 0, 70, 50}},
        {"icon value", iconLabel->valueLabel->frame(), {120, 0, 225, 50}},
        {"icon line", iconLabel->line->frame(), {0, 49, 375, 1}},
        {"text view", textView->textView->frame(), {165, 10, 200, 80}},
        {"avatar", avatar->avatarBtn->frame(), {287, 6, 68, 68}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    // The two arrows start out differently: a value row has to switch its own on, an icon row
    // shows it from the start.
    EXPECT_TRUE(labelValue->arrowImg->isHidden());
    EXPECT_FALSE(iconLabel->arrowImageView->isHidden());
    // Half of the button's 68-point side, which makes it a circle.
    EXPECT_EQ(avatar->avatarBtn->cornerRadius(), 34);
    EXPECT_EQ(QHAvatarCell::cellForHeight(), 80);
    EXPECT_EQ(QHTextFiledCell::cellForHeight(), 45);
    EXPECT_EQ(QHLabelValueCell::cellForHeight(), 50);
    EXPECT_EQ(QHIconLabelCell::cellForHeight(), 50);
    EXPECT_EQ(QHTextViewCell::cellForHeight(), 100);
}

TEST_F(CommonCellsTest, DrawnCellsLookRight) {
    auto screen = std::make_shared<ViewController>();
    window = test::showInWindow(screen);
    screen->view()->setBackgroundColor(Color::white());
    double y = 20;
    // Stacks the cells from the top. y is captured by reference, so each call moves the next cell
    // down by the height just used.
    auto place = [&](const std::shared_ptr<TableViewCell>& cell, double height) {
        cell->setFrame({0, y, 375, height});
        screen->view()->addSubview(cell);
        y += height;
    };
    auto avatar = std::make_shared<QHAvatarCell>();
    avatar->avatarBtn->setBackgroundColor(Color::rgb(0x9cc8f0));
    place(avatar, 80);
    auto field = std::make_shared<QHTextFiledCell>();
    field->txtLabel->setText("年收入");
    field->editField->setPlaceholder("请输入");
    field->unitLabel->setText("万元");
    place(field, 45);
    auto toggle = std::make_shared<QHLabelSwitchCell>();
    toggle->txtLabel->setText("新消息提醒");
    toggle->onSwitch->setOn(true);
    place(toggle, 45);
    auto value = std::make_shared<QHLabelValueCell>();
    value->txtLabel->setText("所在地区");
    value->valueLabel->setText("浙江省 杭州市");
    // Hidden by default, so the drawing would lack the arrow without this.
    value->arrowImg->setHidden(false);
    place(value, 50);
    auto icon = std::make_shared<QHIconLabelCell>();
    icon->txtLabel->setText("我的等级");
    icon->valueLabel->setText("黄金会员");
    place(icon, 50);
    auto text = std::make_shared<QHTextViewCell>();
    text->txtLabel->setText("备注");
    text->textView->setText("下周二回访");
    place(text, 100);
    auto empty = std::make_shared<QHNoDataCell>();
    // The cells above end at 20 + 80 + 45 + 45 + 50 + 50 + 100 = 390, leaving 277 of 667 points. y
    // changes only inside place, so both this line and the next see the same remainder.
    empty->updateDataWith({0, 0, 375, 667 - y});
    place(empty, 667 - y);
    test::screenshot("common_cells");
}
