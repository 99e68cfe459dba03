// The insured person form: its checks in order, the sex choice, the login gate and the hand-over
// of the dictionary to the clause picker.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanPersonInfoViewController.h"

using namespace plans_test;

namespace {

class PersonInfo : public PlansFixture {
protected:
    std::shared_ptr<QHPlanPersonInfoViewController> open() {
        page = std::make_shared<QHPlanPersonInfoViewController>();
        show(page);
        return page;
    }
    // Searches the page's own view by tag: 201 is the name and 202 the age. The result is null if
    // the view found is not a text field.
    std::shared_ptr<ui::TextField> field(int64_t tag) {
        return std::dynamic_pointer_cast<ui::TextField>(ui::test::findByTag(tag, page->view()));
    }
    std::shared_ptr<QHPlanPersonInfoViewController> page;
};

}  // namespace

TEST(PersonChecks, RefusalsInTheirOrder) {
    struct Case {
        const char* name;
        const char* age;
        const char* refusal;  // nullptr: passes
    } cases[] = {
        {"李四", "30", nullptr},
        {"李四", "100", nullptr},
        {"李四", "30.50", nullptr},
        {"   ", "30", "请输入被保人姓名"},
        {"", "abc", "请输入被保人姓名"},
        {"李四", "101", "超出投保年龄最大值"},
        {"李四", "250abc", "超出投保年龄最大值"},  // the age test reads the leading number first
        {"李四", "", "请输入投保人年龄"},
        {"李四", "  ", "请输入投保人年龄"},
        {"李四", "abc", "投保人年龄只能输入数字"},
        {"李四", "30.5", "投保人年龄只能输入数字"},
        {"李四", "3x12", "投保人年龄只能输入数字"},  // the dot is a dot, not any character
        {"李四", "30.501", "投保人年龄只能输入数字"},
        {"李四", "-3", "投保人年龄只能输入数字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.age);
        auto refusal = QHPlanPersonInfoViewController::checkPerson({{"insurename", c.name}, {"age", c.age}});
        if (c.refusal) EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
        else EXPECT_EQ(refusal, std::nullopt);
    }
}

TEST_F(PersonInfo, NobodyLoggedInPresentsTheLoginWhateverTheForm) {
    open();
    // Nothing has been typed, so the checks would refuse this form. The login must come before
    // them.
    ASSERT_TRUE(ui::test::tapText("下一步"));
    ui::test::settle();
    // The login is presented over the page in a navigation controller of its own, which is why the
    // page's own stack still has one screen.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_STREQ(presented->topViewController()->className(), "QHLoginViewController");
    EXPECT_FALSE(page->planPersonDict.contains("userid"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(PersonInfo, TypedPersonAndSexGoToThePickerAsOneDictionary) {
    logIn();
    open();
    EXPECT_EQ(page->titleString(), "填写被保人信息");
    // A sex is set from the start, so the form can go on without the person touching this row.
    EXPECT_EQ(page->planPersonDict["sex"], "男");
    ASSERT_TRUE(ui::test::type(field(201), "李思远"));
    ASSERT_TRUE(ui::test::type(field(202), "32"));
    // The leading spaces are part of the button's title and have to match.
    ASSERT_TRUE(ui::test::tapText("     女"));
    EXPECT_EQ(page->planPersonDict["sex"], "女");
    ASSERT_TRUE(ui::test::tapText("     男"));
    EXPECT_EQ(page->planPersonDict["sex"], "男");
    auto female = std::dynamic_pointer_cast<ui::Button>(ui::test::findByTag(101, page->view()));
    ASSERT_NE(female, nullptr);
    EXPECT_FALSE(female->isSelected());
    // The view with tag 999 inside each sex button marks the choice and must change together with
    // the selected state.
    EXPECT_TRUE(female->viewWithTag(999)->isHidden());

    // The sex row is rebuilt from the stored choice.
    ASSERT_TRUE(ui::test::tapText("     女"));
    page->table->reloadData();
    page->table->layoutIfNeeded();
    // The reload builds the row anew, so the button has to be looked up again; the old pointer may
    // refer to one no longer shown.
    female = std::dynamic_pointer_cast<ui::Button>(ui::test::findByTag(101, page->view()));
    EXPECT_TRUE(female->isSelected());
    EXPECT_FALSE(female->viewWithTag(999)->isHidden());

    // The picker loads its list as it opens, so the reply is set before the tap.
    server.on("/getClauses911", Reply::envelope(0, "ok", {{"zhuxian_list", Json::array()}}));
    ASSERT_TRUE(ui::test::tapText("下一步"));
    auto picker = topAs<QHPlanClauseListViewController>();
    ASSERT_NE(picker, nullptr);
    // The whole dictionary is compared, so a key too many would fail as well. The userid is added
    // from the logged-in user.
    EXPECT_EQ(picker->planPersonDict,
              (Json{{"insurename", "李思远"}, {"age", "32"}, {"sex", "女"}, {"userid", "77"}}));
    EXPECT_EQ(picker->useForType, 0);
    EXPECT_EQ(picker->companyID, 0);
    EXPECT_TRUE(picker->hidesBottomBarWhenPushed());
}

TEST_F(PersonInfo, ARefusedFormStaysWithItsMessage) {
    logIn();
    open();
    ASSERT_TRUE(ui::test::type(field(201), "李思远"));
    ASSERT_TRUE(ui::test::type(field(202), "3x12"));
    ASSERT_TRUE(ui::test::tapText("下一步"));
    EXPECT_TRUE(shows("投保人年龄只能输入数字"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
