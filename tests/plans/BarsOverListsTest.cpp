// Every proposal screen that lays a bar along the bottom over its list: the list ends where the bar
// begins, so with more rows than the screen holds, scrolled to its end, the last row shows whole
// above the bar and takes a tap there.
#include <gtest/gtest.h>

#include "PlansFixture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/test/Lists.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanEditClauseViewController.h"
#include "plans/QHPlanEditThemeBgViewController.h"
#include "plans/QHPlanPicChooseViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"
#include "plans/QHPlanTermCompareViewController.h"

using namespace plans_test;

namespace {

// Hands the theme and picture choosers' answers nowhere.
class Editor : public ui::ViewController,
               public QHPlanEditThemeBgViewControllerDelegate,
               public QHPlanPicChooseViewControllerDelegate {
public:
    const char* className() const override { return "Editor"; }
    void planEditThemeBgViewControllerUpdataSelectColorNum(int64_t, const std::string&) override {}
    void planPicChooseViewControllerPicUrl(const std::string&) override {}
};

Json many(int count, const std::function<Json(int)>& record) {
    Json records = Json::array();
    for (int i = 1; i <= count; ++i) records.push_back(record(i));
    return records;
}

// True when the window's hit test, just above `bottom` (window coordinates) at the list's left,
// middle and right, lands on `list` or something in it: nothing drawn over the list there.
::testing::AssertionResult clearAt(ui::Window& window, ui::ScrollView& list, double bottom, const char* what) {
    const auto frame = list.convertRectTo(list.bounds(), &window);
    for (double x : {frame.x + 2, frame.midX(), frame.maxX() - 2}) {
        auto hit = window.hitTest({x, bottom - 1});
        if (!hit || !(hit.get() == &list || hit->isDescendantOf(&list)))
            return ::testing::AssertionFailure() << what << " at (" << x << ", " << bottom - 1 << ") is covered by "
                                                 << (hit ? hit->className() : "nothing");
    }
    return ::testing::AssertionSuccess();
}

class BarsOverLists : public PlansFixture {};

}  // namespace

TEST_F(BarsOverLists, TheLastRowOfAListLongerThanTheScreenShowsWholeAboveTheBar) {
    logIn();
    auto editor = std::make_shared<Editor>();
    struct Case {
        const char* screen;
        bool longList;  // the screen's answers fill more than the screen
        std::function<std::shared_ptr<ui::ScrollView>()> open;
    } cases[] = {
        {"条款对比", true,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             server.on("/plan_compare_list", Reply::envelope(0, "ok", many(12, [](int i) {
                           return Json{{"companyname", "公司" + std::to_string(i)}, {"planname", "计划" + std::to_string(i)},
                                       {"url", "http://127.0.0.1/cmp" + std::to_string(i)}};
                       })));
             auto screen = std::make_shared<QHPlanTermCompareViewController>();
             screen->setScreenValue("planid", "580231");
             show(screen);
             EXPECT_TRUE(waitForRequestsTo("/plan_compare_list", 1));
             return screen->table;
         }},
        {"选择条款", true,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             server.on("/getClauses911", Reply::envelope(0, "ok", Json{{"zhuxian_list", many(20, [](int i) {
                                                                          return Json{{"productid", std::to_string(i)},
                                                                                      {"productname", "条款" + std::to_string(i)},
                                                                                      {"tag", "寿险"}};
                                                                      })},
                                                                      {"fujiaxian_list", Json::array()}}));
             auto screen = std::make_shared<QHPlanClauseListViewController>();
             screen->planPersonDict = {{"insurename", "李思远"}, {"sex", "男"}, {"age", "30"}, {"userid", "77"}};
             show(screen);
             EXPECT_TRUE(waitForRequestsTo("/getClauses911", 1));
             return screen->table;
         }},
        {"条款填写", true,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             const Json detail = Json::parse(R"({"iswanneng": 0, "payperiods": "10年,20年", "baoe": "1", "isshare": 1,
                 "extra": [{"name": "保障期限", "key": "baozhangqi", "data": "终身,至70岁"}]})");
             server.on("/getClauseDetail911", Reply::envelope(0, "ok", many(4, [&](int) { return detail; })));
             auto screen = std::make_shared<QHPlanEditClauseViewController>();
             screen->selectClauses = many(4, [](int i) {
                 return Json{{"productid", std::to_string(3100 + i)}, {"productname", "条款" + std::to_string(i)}};
             });
             screen->planPersonDict = {{"insurename", "李思远"}, {"sex", "男"}, {"age", "32"}, {"userid", "77"}};
             show(screen);
             EXPECT_TRUE(waitForRequestsTo("/getClauseDetail911", 1));
             return screen->table;
         }},
        {"选择主题", true,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             server.on("/get_images_list", Reply::envelope(0, "ok", many(30, [](int i) {
                           const auto id = std::to_string(i);
                           return Json{{"ril_id", id}, {"ril_small_url", "s" + id}, {"ril_big_url", "b" + id}};
                       })));
             auto screen = std::make_shared<QHPlanEditThemeBgViewController>();
             screen->setScreenValue("planid", "580231");
             screen->setPlanEditThemeBgDelegate(editor);
             show(editor);
             push(screen);
             EXPECT_TRUE(waitForRequestsTo("/get_images_list", 1));
             return screen->myCollectionView;
         }},
        {"选择图片", false,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             auto screen = std::make_shared<QHPlanPicChooseViewController>();
             screen->setScreenValue("planid", "580231");
             screen->setScreenValue("picType", 1);
             screen->setPlanPicChooseDelegate(editor);
             show(editor);
             push(screen);
             return screen->table;
         }},
        {"计划书预览编辑", true,
         [&]() -> std::shared_ptr<ui::ScrollView> {
             server.on("/v3PlanCustom", Reply::envelope(0, "ok", Json{{"planid", 580231}, {"planname", "平安福"},
                                                                       {"v3_content", many(8, [](int i) {
                                                                            return Json{{"f_id", std::to_string(i)},
                                                                                        {"f_name", "保障责任"},
                                                                                        {"content", "身故或全残按基本保额给付。"}};
                                                                        })}}));
             auto screen = std::make_shared<QHPlanPreviewEditorViewController>();
             screen->planPersonDict = {{"insurename", "李思远"}, {"sex", "女"}, {"age", "32"}, {"userid", "77"}};
             screen->selectClauses = Json::array({{{"productid", "3101"}, {"productname", "平安福终身寿险"}}});
             show(screen);
             EXPECT_TRUE(waitForRequestsTo("/v3PlanCustom", 1));
             return screen->table;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto list = c.open();
        ASSERT_NE(list, nullptr);
        window->layoutIfNeeded();
        ui::test::scrollToEnd(*list);
        window->layoutIfNeeded();
        const double shownEnd = list->convertRectTo(list->bounds(), window.get()).maxY() - list->adjustedContentInset().bottom;
        EXPECT_TRUE(clearAt(*window, *list, shownEnd, "the list's end"));
        if (c.longList) {
            ASSERT_GT(list->contentSize().height, list->bounds().height) << "the list is no longer than the screen";
            const double contentEnd = list->convertPointTo({0, list->contentSize().height}, window.get()).y;
            EXPECT_LE(contentEnd, shownEnd + 0.5) << "not scrolled to the end";
            EXPECT_TRUE(clearAt(*window, *list, contentEnd, "the last row"));
        }
        nav.reset();
        window.reset();
        ui::test::settle();
    }
}
