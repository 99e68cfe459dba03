// The two micro-site menus: their rows and values read from the current user, the values read
// again when a menu comes back, and the screen each row opens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHVemoManageCell.h"
#include "microsite/QHVemoManageViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;

namespace {

const char* const kOpened[] = {
    "QHMyVemoKvtViewController",       "QHECodeViewController",          "QHInsureIdeaViewController",
    "QHPersonFengcaiViewController",   "QHCompanyStrengthViewController", "QHMyProductWebViewController",
    "QHInsuredmustseeViewController",  "QHActivityManageViewController", "QHRecruitManageViewController",
};

class Menus : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
        for (const char* name : kOpened) standIn(name);
    }
    // A missing row or a cell of another class gives "<no row>", so it cannot pass for a row whose
    // value is empty.
    std::string valueAt(VemoMenuScreen& menu, ui::IndexPath path) {
        auto cell = std::dynamic_pointer_cast<QHVemoManageCell>(menu.table->cellForRow(path));
        return cell ? cell->valueLabel->text() : "<no row>";
    }
};

}  // namespace

TEST_F(Menus, RowsAndTheirValues) {
    core::UserDefaults::standard().setObject("myInsureTags_77", Json{"重疾", "理财", "少儿"});
    using Row = QHVemoManageCell::Row;
    // The rows are asked of the cell class directly, with no menu on screen; list tells which of
    // the two menus a path belongs to, as both have a row at {0, 0}.
    struct Case {
        bool list;
        ui::IndexPath path;
        Row row;
    } cases[] = {
        {false, {0, 0}, {"home_myVemo", "查看微站", "356次浏览"}},
        {false, {0, 1}, {"home_wzgl", "微站管理", ""}},
        {false, {0, 2}, {"home_qhskin", "微站皮肤", ""}},
        {false, {1, 0}, {"home_eCode", "电子名片", ""}},
        {true, {0, 0}, {"home_qhtbjy", "个性签名", "展示在分享的文章,微站中"}},
        {true, {0, 1}, {"home_grfc", "个人风采", ""}},
        {true, {0, 2}, {"home_gsys", "公司优势", ""}},
        {true, {0, 3}, {"home_qhcpgl", "产品管理", "管理微站中的产品"}},
        {true, {0, 4}, {"home_qhbq", "保险标签", "重疾/理财/少儿"}},
        {true, {0, 5}, {"home_tqhz", "投保须知", ""}},
        {true, {1, 0}, {"home_hdgl", "活动管理", ""}},
        {true, {1, 1}, {"home_zpgl", "招聘管理", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.title);
        const Row row = c.list ? QHVemoManageCell::listRow(c.path) : QHVemoManageCell::topMenuRow(c.path);
        EXPECT_EQ(row.icon, c.row.icon);
        EXPECT_EQ(row.title, c.row.title);
        EXPECT_EQ(row.value, c.row.value);
    }
    // An entry that is not a string is left out together with its slash: "A", 7, "B" gives "A/B",
    // not "A//B". An empty array and a missing key both give an empty text.
    struct Tags {
        Json stored;
        const char* text;
    } tags[] = {{Json{"重疾"}, "重疾"}, {Json{"A", "B"}, "A/B"}, {Json::array(), ""}, {nullptr, ""}, {Json{"A", 7, "B"}, "A/B"}};
    for (const auto& t : tags) {
        // A null in the table stands for a key that is not stored at all, so the tags left by the
        // row before are removed.
        if (t.stored.is_null()) core::UserDefaults::standard().removeObject("myInsureTags_77");
        else core::UserDefaults::standard().setObject("myInsureTags_77", t.stored);
        EXPECT_EQ(QHVemoManageCell::tagsText(), t.text);
    }
}

TEST_F(Menus, ValuesAreReadAgainWhenTheMenuComesBack) {
    logIn(1, 1);
    // Zero views still show as a count, "0次浏览", and not as an empty value.
    user()->um_pv = 0;
    auto menu = std::make_shared<QHVemoManageViewController>();
    show(menu);
    ui::test::settle();
    EXPECT_EQ(menu->table->numberOfRows(0), 3);
    EXPECT_EQ(menu->table->numberOfRows(1), 1);
    EXPECT_EQ(valueAt(*menu, {0, 0}), "0次浏览");
    EXPECT_EQ(valueAt(*menu, {0, 2}), "");
    // The menu is covered while the skin name changes and nothing tells its table about it. The
    // new value can show only if the menu reads its rows again on coming back, which the pop
    // brings about.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    GlobalModel::setValue("中国红", "skin_name");
    nav->popViewController(false);
    ui::test::settle();
    EXPECT_EQ(valueAt(*menu, {0, 2}), "中国红");
}

TEST_F(Menus, EachRowOpensItsScreen) {
    struct Case {
        bool list;
        ui::IndexPath path;
        std::string screen;
    } cases[] = {
        {false, {0, 0}, "QHMyVemoKvtViewController"}, {false, {0, 1}, "QHVemoManageListViewController"},
        {false, {0, 2}, "QHSkinStoreViewController"}, {false, {1, 0}, "QHECodeViewController"},
        {true, {0, 0}, "QHInsureIdeaViewController"}, {true, {0, 1}, "QHPersonFengcaiViewController"},
        {true, {0, 2}, "QHCompanyStrengthViewController"}, {true, {0, 3}, "QHMyProductWebViewController"},
        {true, {0, 4}, "QHEditTagViewController"}, {true, {0, 5}, "QHInsuredmustseeViewController"},
        {true, {1, 0}, "QHActivityManageViewController"}, {true, {1, 1}, "QHRecruitManageViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        std::shared_ptr<VemoMenuScreen> menu;
        if (c.list) menu = std::make_shared<QHVemoManageListViewController>();
        else menu = std::make_shared<QHVemoManageViewController>();
        // Each row gets a fresh menu, so a screen opened by the row before does not stand in the
        // way of the tap.
        show(menu);
        ui::test::settle();
        ASSERT_TRUE(ui::test::tapRow(*menu->table, c.path));
        ui::test::settle();
        EXPECT_EQ(topName(), c.screen);
        EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
        // The tapped row must not stay selected, or it would still be highlighted when the user
        // comes back to the menu.
        EXPECT_FALSE(menu->table->indexPathForSelectedRow());
    }
    // The user's id is handed over as text, not as a number.
    EXPECT_EQ(made["QHMyVemoKvtViewController"]->values["uid"], "77");
}
