// The region picker over the bundle's lists: each step shows the chosen level's entries, the
// notices carry the chosen names and ids, and the chain returns once, to the screen that
// opened it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/QHAreaListViewController.h"
#include "foundation/QHCityListViewController.h"
#include "foundation/QHProvinceListViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/test/Lists.h"
#include "support/TestHome.h"

using namespace ui;

namespace {

// Two of these lie under the picker, as the tab's root and as the opener. A return that popped one
// screen too many would leave only the root and fail the final stack comparison.
class Opener : public ViewController {
public:
    const char* className() const override { return "QHOpenerViewController"; }
};

// A copy of one notification, so a test can compare its name and values after the posting call has
// returned.
struct Posted {
    std::string name;
    Json object;
};

class RegionPicker : public ::testing::Test {
protected:
    // The model must exist before a picker is opened, because open() writes the depth through
    // delegate->globalModel. The stack is root and opener before a test starts, so each picker
    // step adds one to a base of two.
    void SetUp() override {
        core::RunLoop::main().useVirtualClock();
        delegate = std::make_shared<AppDelegateBase>();
        delegate->globalModel = std::make_shared<GlobalModel>();
        Application::shared().setDelegate(delegate);
        root = std::make_shared<Opener>();
        opener = std::make_shared<Opener>();
        nav = std::make_shared<NavigationController>(root);
        window = test::showInWindow(nav);
        nav->pushViewController(opener, false);
        // Both picker notices go into the same list, so a check that one entry was posted also
        // shows that the other notice was not sent.
        for (const char* name : {QHCityListViewController::kGetCityNotification,
                                 QHAreaListViewController::kChangeMyInformationNotification})
            observers.push_back(core::NotificationCenter::defaultCenter().addObserver(name, [this](const core::Notification& n) {
                posted.push_back({n.name, n.object});
                // The stack is measured inside the handler, at the moment of posting. Measured
                // after the tap had settled, it could not tell posting before the pop from posting
                // after it.
                stackWhenPosted = nav->viewControllers().size();
            }));
    }

    // What an opener does: set the depth, push a new province list.
    std::shared_ptr<QHProvinceListViewController> open(int32_t level) {
        // The depth goes into the shared model before the province list is made. With 1 the chain
        // ends at the city, with 0 it goes on to the district.
        delegate->globalModel->addRessLevel = level;
        auto province = std::make_shared<QHProvinceListViewController>();
        nav->pushViewController(province, true);
        test::settle();
        return province;
    }

    // Taps the row showing `text` on the region screen at the top.
    bool choose(const std::string& text) {
        // Works on whichever region list is on top, so consecutive calls walk down the steps. It
        // gives false when the top screen is no region list or when no row has the text.
        auto top = std::dynamic_pointer_cast<RegionListViewController>(nav->topViewController());
        if (!top) return false;
        const int64_t count = top->numberOfRows(*top->table, 0);
        for (int64_t row = 0; row < count; ++row) {
            // The first row with exactly this text is taken, and rows after it are not looked at.
            if (rowText(*top, row) != text) continue;
            bool tapped = test::tapRow(*top->table, IndexPath{0, row});
            // Lets the push or pop finish, so that the next call finds the new screen on top and
            // not the one just tapped.
            test::settle();
            return tapped;
        }
        return false;
    }

    // Scrolls before asking for the cell, so rows outside the visible part can be read too. A
    // missing cell reads as an empty string, the same as a cell with an empty title.
    static std::string rowText(RegionListViewController& screen, int64_t row) {
        test::scrollToRow(*screen.table, IndexPath{0, row});
        auto cell = screen.table->cellForRow(IndexPath{0, row});
        return cell ? cell->textLabel()->text() : "";
    }

    // Reads by scrolling through every row, which leaves the table at its last row. A caller that
    // then needs a cell near the top has to scroll back first.
    static std::vector<std::string> rowTexts(RegionListViewController& screen) {
        std::vector<std::string> texts;
        for (int64_t row = 0; row < screen.numberOfRows(*screen.table, 0); ++row) texts.push_back(rowText(screen, row));
        return texts;
    }

    std::shared_ptr<AppDelegateBase> delegate;
    std::shared_ptr<Opener> root, opener;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
    // Members, not locals of SetUp, so the handles last for the whole test. The handlers capture
    // this fixture.
    std::vector<core::Observer> observers;
    std::vector<Posted> posted;
    size_t stackWhenPosted = 0;
};

}  // namespace

TEST_F(RegionPicker, ProvinceThenCityAnnouncesBothAndReturnsToTheOpenerOnce) {
    auto province = open(1);
    EXPECT_EQ(province->titleString(), "省份");
    EXPECT_EQ(province->dataArray.size(), 31u);
    EXPECT_EQ(rowText(*province, 0), "北京市");

    ASSERT_TRUE(choose("湖北省"));
    auto city = std::dynamic_pointer_cast<QHCityListViewController>(nav->topViewController());
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->titleString(), "城市");
    EXPECT_TRUE(city->hidesBottomBarWhenPushed());
    // The chosen entry reaches the next screen already split, name and id apart, and the id stays
    // a string.
    EXPECT_EQ(city->dict, Json({{"province", "湖北省"}, {"provinceID", "42"}}));
    const auto cities = rowTexts(*city);
    EXPECT_EQ(cities.front(), "武汉市");
    EXPECT_NE(std::find(cities.begin(), cities.end(), "仙桃市"), cities.end());
    EXPECT_EQ(std::find(cities.begin(), cities.end(), "长沙市"), cities.end());  // another province's
    // rowTexts has left the table at its end, so the first row is brought back before its height
    // is read.
    test::scrollToRow(*city->table, IndexPath{0, 0});
    auto firstRow = city->table->cellForRow(IndexPath{0, 0});
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(firstRow->frame().height, RegionListViewController::kRowHeight);

    ASSERT_TRUE(choose("武汉市"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "NSNotification_AddRessList_GetCity");
    EXPECT_EQ(posted[0].object, Json({{"province", "湖北省"}, {"provinceID", "42"}, {"city", "武汉市"}, {"cityID", "4201"}}));
    // Four screens are root, opener, province and city.
    EXPECT_EQ(stackWhenPosted, 4u);  // posted before the picker leaves
    // Back on the opener, not further down at the tab's root.
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root, opener}));
}

TEST_F(RegionPicker, DistrictStepAnnouncesSixValuesAndReturnsToTheOpener) {
    open(0);
    ASSERT_TRUE(choose("北京市"));
    // The same text is tapped twice, on two different screens: first in the province list, then in
    // the city list.
    ASSERT_TRUE(choose("北京市"));  // a municipality is its own one city
    auto area = std::dynamic_pointer_cast<QHAreaListViewController>(nav->topViewController());
    ASSERT_NE(area, nullptr);
    // At depth 0 the city step only passes its choice on. The notice waits for the district.
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(area->titleString(), "市区");
    EXPECT_EQ(rowTexts(*area).front(), "东城区");

    ASSERT_TRUE(choose("朝阳区"));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "NSNotification_MineSetting_Change_MyInformation");
    EXPECT_EQ(posted[0].object, Json({{"province", "北京市"}, {"provinceID", "11"}, {"city", "北京市"}, {"cityID", "1101"},
                                      {"area", "朝阳区"}, {"areaID", "110105"}}));
    // One more than in the city chain: root, opener, province, city and district.
    EXPECT_EQ(stackWhenPosted, 5u);
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root, opener}));
}

TEST_F(RegionPicker, EntriesSplitAtTheFirstColon) {
    // Only the first colon splits: "甲:1:2" gives the name "甲" and the id "1:2". Without a colon
    // the whole text is the name, and a value that is not a string gives two empty parts.
    struct Case {
        Json entry;
        std::string name, id;
    } cases[] = {
        {"湖北省:42", "湖北省", "42"},
        {"无编号", "无编号", ""},
        {":7", "", "7"},
        {"甲:1:2", "甲", "1:2"},
        {42, "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        auto [name, id] = RegionListViewController::splitEntry(c.entry);
        EXPECT_EQ(name, c.name) << c.entry.dump();
        EXPECT_EQ(id, c.id) << c.entry.dump();
    }
}

TEST_F(RegionPicker, MissingOrOddListsGiveEmptyStepsWithoutACrash) {
    // A province with no cities, and a hand-made city dictionary with odd values.
    auto city = std::make_shared<QHCityListViewController>();
    city->dict = {{"province", "无"}, {"provinceID", "99"}};
    nav->pushViewController(city, false);
    test::settle();
    EXPECT_EQ(city->numberOfRows(*city->table, 0), 0);
    // The id is now found but holds a string where a list belongs, and that has to count as no
    // rows.
    city->dataDict = {{"99", "not a list"}};
    EXPECT_EQ(city->numberOfRows(*city->table, 0), 0);
    // The number still takes a row, with an empty title, so "乙:5" stays at index 1 and rows keep
    // matching the list's positions.
    city->dataDict = {{"99", {1, "乙:5"}}};
    city->table->reloadData();
    test::settle();
    EXPECT_EQ(rowText(*city, 0), "");
    EXPECT_EQ(rowText(*city, 1), "乙");

    // No region lists in the bundle at all.
    const auto empty = tallyo::test::freshHome() / "no-resources";
    std::filesystem::create_directories(empty);
    const char* saved = std::getenv("TALLYO_RESOURCES");
    // Copied into a string, because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::string keep = saved ? saved : "";
    setenv("TALLYO_RESOURCES", empty.c_str(), 1);
    core::Bundle::reset();
    auto province = open(1);
    EXPECT_EQ(province->numberOfRows(*province->table, 0), 0);
    setenv("TALLYO_RESOURCES", keep.c_str(), 1);
    // The bundle is a process-wide object, so it is reset again after the path is put back.
    // Otherwise later tests could go on reading the empty directory.
    core::Bundle::reset();
}
