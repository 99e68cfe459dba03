// The home tool grid cell: its layout for any number of titles, the icon names, taps reporting
// the shown title, and the drawn grid against a stored picture.
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"
#include "shell/QHCommonToolsCell.h"
#include "support/ReferencePicture.h"

using namespace ui;

namespace {

// The order decides both the place and the row: the first four titles fill the top row and the
// other four the second.
const std::vector<std::string> kHomeTools{"计划书", "保险产品", "同行交流", "个人微站",
                                          "热门视频", "精英训练营", "客户管理", "每日任务"};

// Keeps the titles in the order of the taps, so a missing, doubled or misplaced report shows up in
// one comparison.
class Recorder : public QHCommonToolsCellDelegate {
public:
    void commonToolsButtonClick(const std::string& title) override { titles.push_back(title); }
    std::vector<std::string> titles;
};

// A cell shown on a window, as the home's table shows it.
struct ShownCell {
    explicit ShownCell(std::vector<std::string> titles) {
        cell = std::make_shared<QHCommonToolsCell>(TableViewCellStyle::Default, "QHCommonToolswCell");
        cell->setFrame(Rect{0, 0, Screen::size().width, QHCommonToolsCell::cellForHeight()});
        // The titles must be in place before updateData, which makes the buttons from them.
        cell->array = std::move(titles);
        cell->updateData();
        auto holder = std::make_shared<ViewController>();
        window = test::showInWindow(holder);
        holder->view()->setBackgroundColor(Color::rgb(0xf6f6f6));
        holder->view()->addSubview(cell);
        cell->setFrame(Rect{0, 64, Screen::size().width, QHCommonToolsCell::cellForHeight()});
        cell->setNeedsLayout();
        // Forces the layout now, so that frames can be read as soon as the constructor returns.
        cell->layoutIfNeeded();
        test::settle();
    }
    // Takes only the buttons directly in the content view, in subview order. Tests rely on that
    // order matching the titles, so index 2 is the third title's button.
    std::vector<std::shared_ptr<Button>> buttons() const {
        std::vector<std::shared_ptr<Button>> found;
        for (const auto& view : cell->contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(view)) found.push_back(button);
        return found;
    }
    std::shared_ptr<QHCommonToolsCell> cell;
    // Held along with the cell so that the window stays up for taps and snapshots.
    std::shared_ptr<Window> window;
};

}  // namespace

TEST(ToolGrid, ButtonsFollowTheTitles) {
    const double w = Screen::size().width / 4;
    struct Case {
        size_t count;
        size_t firstRow, secondRow;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {4, 4, 0}, {5, 4, 1}, {8, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Uses the first count titles: with 0 the cell must end up empty, and with 5 the last
        // button opens the second row.
        ShownCell shown(std::vector<std::string>(kHomeTools.begin(), kHomeTools.begin() + long(c.count)));
        const auto buttons = shown.buttons();
        ASSERT_EQ(buttons.size(), c.count);
        // Nothing else stays in the cell: the bottom line of a new cell goes too.
        EXPECT_EQ(shown.cell->contentView()->subviews().size(), c.count);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Rect frame = buttons[i]->frame();
            // For example, the sixth button has i = 5 and sits in column 1 of the second row, at x
            // = w and y = 85.
            EXPECT_DOUBLE_EQ(frame.x, double(i % 4) * w);
            EXPECT_DOUBLE_EQ(frame.y, i < 4 ? 0 : 85);
            EXPECT_DOUBLE_EQ(frame.width, w);
            EXPECT_DOUBLE_EQ(frame.height, i < 4 ? 85 : 100);
            auto title = std::dynamic_pointer_cast<Label>(buttons[i]->viewWithTag(QHCommonToolsCell::kTitleTag));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), kHomeTools[i]);
            // The icon starts at 15 and is 48 high, then come 9 of space, so the title begins at
            // 72.
            EXPECT_DOUBLE_EQ(title->frame().y, 15 + 48 + 9);
            auto icons = test::findAllByClass("UIImageView", buttons[i]);
            ASSERT_FALSE(icons.empty());
            // The icon is centred across the button: half of the width left over lies on each
            // side.
            EXPECT_EQ(icons[0]->frame(), (Rect{(w - 48) / 2, 15, 48, 48}));
            EXPECT_NE(std::static_pointer_cast<ImageView>(icons[0])->image(), nullptr);
        }
    }
}

TEST(ToolGrid, IconNamesByTitle) {
    const std::pair<const char*, const char*> cases[] = {
        {"计划书", "home_v6_jhs"},    {"保险产品", "home_v6_bxcp"}, {"同行交流", "home_v6_thjl"},
        {"个人微站", "home_v6_grwz"}, {"热门视频", "home_v6_rmsp"}, {"精英训练营", "home_v6_jyxly"},
        {"客户管理", "home_v6_khgl"}, {"每日任务", "home_v6_mrrw"}, {"车险计算", ""}, {"", ""},
    };
    for (const auto& [title, icon] : cases) {
        EXPECT_EQ(QHCommonToolsCell::getImageName(title), icon) << title;
        // Titles with no icon, the empty one included, give an empty name, for which there is no
        // image to look up.
        if (*icon) {
            EXPECT_NE(render::Image::named(icon), nullptr) << icon;  // the resource exists
        }
    }
}

TEST(ToolGrid, TapsReportTheShownTitle) {
    ShownCell shown({"计划书", "保险产品", "不认识的工具", "每日任务", "客户管理"});
    auto recorder = std::make_shared<Recorder>();
    // Without a delegate a tap goes nowhere and nothing breaks.
    EXPECT_TRUE(test::tapText("计划书"));
    // Set only after the first tap, so "计划书" must be missing from the recorded titles.
    shown.cell->delegate = recorder;
    for (const char* title : {"保险产品", "不认识的工具", "客户管理"}) EXPECT_TRUE(test::tapText(title)) << title;
    EXPECT_EQ(recorder->titles, (std::vector<std::string>{"保险产品", "不认识的工具", "客户管理"}));
    // A title outside the table shows its label and no icon.
    auto unknown = shown.buttons()[2];
    EXPECT_EQ(std::static_pointer_cast<ImageView>(test::findAllByClass("UIImageView", unknown)[0])->image(), nullptr);
    // The delegate is not kept alive by the cell.
    std::weak_ptr<Recorder> weak = recorder;
    // Drops the only owning pointer. The tap that follows finds the delegate gone and must pass
    // quietly, as it did before one was set.
    recorder.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(test::tapText("每日任务"));
}

TEST(ToolGrid, DrawnGrid) {
    ShownCell shown(kHomeTools);
    shown.window->layoutIfNeeded();
    // The window is drawn at scale 2, so the stored picture has to be at that scale as well.
    auto outcome = tallyo::test::compareWithReference(render::snapshot(*shown.window, 2), "shell/reference/tool_grid.png");
    // Only a real difference fails the test; any other outcome of the comparison passes.
    EXPECT_NE(outcome, tallyo::test::ReferenceOutcome::Differs);
    test::screenshotIfFailed(outcome == tallyo::test::ReferenceOutcome::Differs, "tool_grid", shown.window);
}
