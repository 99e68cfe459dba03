// Every screen that lays a bar along the bottom over its list or page: the list ends where the bar
// begins, so with more rows than the screen holds, scrolled to its end, the last row shows whole
// above the bar and takes a tap there; a page scrolled to its end shows its end at the bottom of
// its web view, which ends where the bar begins.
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
#include "plans/QHCarInsurancePreViewViewController.h"
#include "plans/QHGetProductInfoWebViewController.h"
#include "plans/QHPlanPreViewViewController.h"
#include "plans/QHPlanTermCompareViewController.h"
#include "platform/webview/WebView.h"
#include "reading/QHMicroReadWebViewController.h"
#include "reading/QHReadWebViewController.h"
#include "support/InParts.h"
#include "support/Waits.h"
#include "web/QHIndustryDataWebViewController.h"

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

// Calls record with 1 to count, so ids and names made from the number begin at 1. A count of 0
// gives an empty array, not null.
Json many(int count, const std::function<Json(int)>& record) {
    Json records = Json::array();
    for (int i = 1; i <= count; ++i) records.push_back(record(i));
    return records;
}

// True when the window's hit test, just above `bottom` (window coordinates) at the list's left,
// middle and right, lands on `list` or something in it: nothing drawn over the list there.
::testing::AssertionResult clearAt(ui::Window& window, ui::View& list, double bottom, const char* what) {
    // The list's frame is taken in window coordinates because hitTest and `bottom` use them. The
    // points lie 2 inside the left and right edges and 1 above `bottom`, since a point on the edge
    // itself could already belong to the neighbouring view.
    const auto frame = list.convertRectTo(list.bounds(), &window);
    for (double x : {frame.x + 2, frame.midX(), frame.maxX() - 2}) {
        auto hit = window.hitTest({x, bottom - 1});
        // A point that hits nothing fails like a covered one. Hits on descendants count, as a tap
        // on a row usually lands on something inside the list.
        if (!hit || !(hit.get() == &list || hit->isDescendantOf(&list)))
            return ::testing::AssertionFailure() << what << " at (" << x << ", " << bottom - 1 << ") is covered by "
                                                 << (hit ? hit->className() : "nothing");
    }
    return ::testing::AssertionSuccess();
}

class BarsOverLists : public PlansFixture {
protected:
    void SetUp() override {
        // Turns off GTK's accessibility backend. It is set before the base SetUp so that whatever
        // is started there already sees it; the last argument 0 keeps a value given from outside.
        setenv("GTK_A11Y", "none", 0);
        PlansFixture::SetUp();
        std::string page = "<html><body>";
        // Eighty paragraphs make the page longer than the screen. The charset is named in the
        // reply so that the Chinese text is not left to the engine's guess.
        for (int i = 1; i <= 80; ++i) page += "<p>第" + std::to_string(i) + "行</p>";
        server.on("/pages/long.html", Reply::text(page + "</body></html>", "text/html; charset=utf-8"));
    }
    // Shows a web screen opened on the long page and waits for its load.
    std::shared_ptr<ui::View> openPage(const ui::ViewControllerPtr& screen, const std::function<ui::WebView*()>& web) {
        // A screen that is not a QHScreenValues gets no address here and must have it set before
        // the call, as the 业内数据 row does through its url member.
        if (auto values = std::dynamic_pointer_cast<QHScreenValues>(screen)) values->setScreenValue("url", server.url("pages/long.html"));
        show(std::make_shared<ui::ViewController>());
        push(screen);
        // The web view is asked for anew on each check, because it may not exist until the screen
        // has been shown. If it never appears, the wait fails and a null view is returned, which
        // ends the test at ASSERT_NE.
        EXPECT_TRUE(waitFor([&] { return web() && !web()->isLoading(); }, tallyo::test::kPageWait));
        ui::test::settle();
        return web() ? web()->shared_from_this() : nullptr;
    }
    // A page that sends a quote or a proposal, in its answer mode (0, the taller bar) or another.
    template <class Page>
    std::shared_ptr<ui::View> openSendPage(int32_t sendType) {
        // Set before the page is made and shown, so that it is laid out for this mode from the
        // start. The same dict serves both kinds of page.
        user()->planSendType = sendType;
        auto screen = std::make_shared<Page>();
        screen->setScreenValue("dict", Json{{"planid", "580231"}, {"carinsureid", "4417"}});
        return openPage(screen, [screen] { return screen->web.get(); });
    }
};

}  // namespace

// Each web screen starts the engine: the table runs in parts.
class BarsOverListsInParts : public tallyo::test::InParts<BarsOverLists, 3> {};

TEST_P(BarsOverListsInParts, TheLastRowOfAListLongerThanTheScreenShowsWholeAboveTheBar) {
    logIn();
    // Both chooser rows use it twice: as the delegate, and as the screen underneath the one they
    // push.
    auto editor = std::make_shared<Editor>();
    // Each row's open function prepares the answers, shows the screen and returns the view that
    // must end at the bar. The checks after the table are shared, so a new screen needs only a
    // row. longList is false where the row does not make the list outgrow the screen, and for web
    // pages.
    struct Case {
        const char* screen;
        bool longList;  // the screen's answers fill more than the screen
        std::function<std::shared_ptr<ui::View>()> open;
    } cases[] = {
        {"条款对比", true,
         [&]() -> std::shared_ptr<ui::View> {
             // The answer is registered before the screen is shown, because the wait below expects
             // the request to come from showing it. The other rows keep the same order.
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
         [&]() -> std::shared_ptr<ui::View> {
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
         [&]() -> std::shared_ptr<ui::View> {
             const Json detail = Json::parse(R"({"iswanneng": 0, "payperiods": "10年,20年", "baoe": "1", "isshare": 1,
                 "extra": [{"name": "保障期限", "key": "baozhangqi", "data": "终身,至70岁"}]})");
             // Four detail records, as many as there are clauses in selectClauses below. They can
             // all be alike because only the height they add up to matters here.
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
         [&]() -> std::shared_ptr<ui::View> {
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
         [&]() -> std::shared_ptr<ui::View> {
             // No answer is registered for this screen and its row says longList false, so only
             // the end of the list is tested, not a last row.
             auto screen = std::make_shared<QHPlanPicChooseViewController>();
             screen->setScreenValue("planid", "580231");
             screen->setScreenValue("picType", 1);
             screen->setPlanPicChooseDelegate(editor);
             show(editor);
             push(screen);
             return screen->table;
         }},
        {"计划书预览编辑", true,
         [&]() -> std::shared_ptr<ui::View> {
             server.on("/v3PlanCustom", Reply::envelope(0, "ok", Json{{"planid", 580231}, {"planname", "平安福"},
                                                                       {"v3_content", many(8, [](int i) {
                                                                            return Json{{"f_id", std::to_string(i)},
                                                                                        {"f_name", "保障责任"},
                                                                                        {"content", "身故或全残按基本保额给付。"}};
                                                                        })}}));
             auto screen = std::make_shared<QHPlanPreviewEditorViewController>();
             screen->planPersonDict = {{"insurename", "李思远"}, {"sex", "女"}, {"age", "32"}, {"userid", "77"}};
             // Json::array makes this a list holding one object; with bare braces the library
             // would have to infer from their shape whether a list or an object is meant.
             screen->selectClauses = Json::array({{{"productid", "3101"}, {"productname", "平安福终身寿险"}}});
             show(screen);
             EXPECT_TRUE(waitForRequestsTo("/v3PlanCustom", 1));
             return screen->table;
         }},
        {"产品详情", false,
         [&]() -> std::shared_ptr<ui::View> {
             auto screen = std::make_shared<QHGetProductInfoWebViewController>();
             screen->setScreenValue("dict", Json{{"p_id", "3101"}, {"p_name", "平安福终身寿险"}, {"p_img", ""}});
             return openPage(screen, [screen] { return screen->web.get(); });
         }},
        {"车险计算结果, answering", false, [&] { return openSendPage<QHCarInsurancePreViewViewController>(0); }},
        {"车险计算结果, sharing", false, [&] { return openSendPage<QHCarInsurancePreViewViewController>(1); }},
        {"计划书预览, answering", false, [&] { return openSendPage<QHPlanPreViewViewController>(0); }},
        {"计划书预览, sharing", false, [&] { return openSendPage<QHPlanPreViewViewController>(1); }},
        {"微阅读", false,
         [&]() -> std::shared_ptr<ui::View> {
             auto screen = std::make_shared<QHMicroReadWebViewController>();
             return openPage(screen, [screen] { return screen->webView().get(); });
         }},
        {"阅读", false,
         [&]() -> std::shared_ptr<ui::View> {
             auto screen = std::make_shared<QHReadWebViewController>();
             return openPage(screen, [screen] { return screen->webView().get(); });
         }},
        {"业内数据", false,
         [&]() -> std::shared_ptr<ui::View> {
             auto screen = std::make_shared<QHIndustryDataWebViewController>();
             screen->url = server.url("pages/long.html");
             return openPage(screen, [screen] { return screen->webView().get(); });
         }},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        // Tested before open is called, so the rows of other parts start no screen and no web
        // view.
        if (!inPart(row)) continue;
        const auto& c = cases[row];
        SCOPED_TRACE(c.screen);
        auto shown = c.open();
        ASSERT_NE(shown, nullptr);
        window->layoutIfNeeded();
        // The cast tells the two kinds of row apart: tables and the collection view are scroll
        // views, while a web view is not and takes the branch for pages.
        auto list = std::dynamic_pointer_cast<ui::ScrollView>(shown);
        if (!list) {
            // A page scrolls inside its web view: its end shows at the view's bottom.
            EXPECT_TRUE(clearAt(*window, *shown, shown->convertRectTo(shown->bounds(), window.get()).maxY(), "the page's end"));
        } else {
            // Scrolling changes which rows are in view, so the window is laid out again before
            // anything is hit tested.
            ui::test::scrollToEnd(*list);
            window->layoutIfNeeded();
            // The bottom inset is taken off because that strip of the list is not meant to show
            // content. A list whose bottom is at 800 with an inset of 50 ends at 750, and the test
            // points lie at 749.
            const double shownEnd =
                list->convertRectTo(list->bounds(), window.get()).maxY() - list->adjustedContentInset().bottom;
            EXPECT_TRUE(clearAt(*window, *list, shownEnd, "the list's end"));
            if (c.longList) {
                // A list that fits on the screen would pass the checks below without having
                // scrolled, so the row's own data is verified first.
                ASSERT_GT(list->contentSize().height, list->bounds().height) << "the list is no longer than the screen";
                // The end of the content in window coordinates, after the scroll. It may not lie
                // below the visible end, with half a point allowed for rounding. The last row is
                // then tested at its own bottom edge, which can be higher than the end of the
                // list.
                const double contentEnd = list->convertPointTo({0, list->contentSize().height}, window.get()).y;
                EXPECT_LE(contentEnd, shownEnd + 0.5) << "not scrolled to the end";
                EXPECT_TRUE(clearAt(*window, *list, contentEnd, "the last row"));
            }
        }
        // Takes down this row's screens before the next one opens. settle lets work still pending
        // finish, so it does not run into the next row.
        nav.reset();
        window.reset();
        ui::test::settle();
    }
}

// Range leaves out its upper end, so the parts are numbered from 0 to kParts - 1.
INSTANTIATE_TEST_SUITE_P(Parts, BarsOverListsInParts, ::testing::Range(0, BarsOverListsInParts::kParts),
                         tallyo::test::partName);
