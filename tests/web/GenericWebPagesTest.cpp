// The generic server pages and the common web page on real WebKit: what each loads, its
// titles, which of them has the bridge, and what a tapped link or the back button does.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/QHHelper.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PendingContent.h"
#include "web/QHCommonWebViewController.h"
#include "web/QHGuideAdWebViewController.h"
#include "web/QHHomeAdWebViewController.h"
#include "web/QHIndustryDataViewController.h"
#include "web/QHIndustryDataWebViewController.h"
#include "web/QHNewhandViewController.h"
#include "web/QHSearchRenZhengViewController.h"
#include "web/QHUserAgreementViewController.h"
#include "web/WebPageFixture.h"

namespace {

using tallyo::test::WebPageFixture;

class GenericWebPagesTest : public WebPageFixture {
protected:
    static std::shared_ptr<ui::WebView> webOf(const ui::ViewControllerPtr& screen) {
        return std::dynamic_pointer_cast<ui::WebView>(ui::test::findByClass("UIWebView", screen->view()));
    }
    static std::shared_ptr<QHBaseViewController> base(const ui::ViewControllerPtr& screen) {
        return std::dynamic_pointer_cast<QHBaseViewController>(screen);
    }
    // Waits for the page at `url` to finish in `screen` and the title to become `title`.
    void waitForTitle(const ui::ViewControllerPtr& screen, const std::string& url, const std::string& title) {
        auto web = webOf(screen);
        ASSERT_TRUE(web);
        ASSERT_TRUE(waitForPage(*web, url)) << web->url();
        ASSERT_TRUE(waitFor([&] { return base(screen)->titleString() == title; })) << base(screen)->titleString();
    }
};

TEST_F(GenericWebPagesTest, EachPageLoadsItsAddressWithOrWithoutTheBridge) {
    servePage("/user_service", "web-second.html");
    servePage("/data", "web-list.html");
    servePage("/newhand", "web-bridge.html");
    servePage("/renzheng", "web-second.html");
    core::UserDefaults::standard().setString("welcomeURL", page("web-bridge.html"));
    struct Case {
        const char* name;
        std::function<ui::ViewControllerPtr()> make;
        std::string url;
        std::string titleBeforeLoad;
        std::string titleAfterLoad;
        bool bridge;
        int shareModel;
    };
    const Case cases[] = {
        {"agreement", [] { return std::make_shared<QHUserAgreementViewController>(); }, server.url("user_service"),
         "用户协议", "第二页", false, 0},
        {"guide advertisement", [] { return std::make_shared<QHGuideAdWebViewController>(); }, page("web-bridge.html"),
         "", "网页桥接", true, 3},
        {"banner",
         [this] {
             // Openers hand the address over as a screen value, since they make it by class name.
             ui::ViewControllerPtr screen = std::make_shared<QHHomeAdWebViewController>();
             EXPECT_TRUE(setScreenValue(screen, "url", page("web-bridge.html")));
             return screen;
         },
         page("web-bridge.html"), "", "网页桥接", true, 3},
        {"industry data", [] { return std::make_shared<QHIndustryDataViewController>(); }, server.url("data"), "",
         "行业数据", true, 0},
        {"newcomer", [] { return std::make_shared<QHNewhandViewController>(); }, server.url("newhand"), "新手入门",
         "网页桥接", true, 0},
        {"certificate lookup", [] { return std::make_shared<QHSearchRenZhengViewController>(); },
         server.url("renzheng"), "资格证查询", "第二页", false, 0},
        // The common page, opened by name as the router and the pages' commands open it.
        {"common page by name, an address",
         [this] {
             ui::ViewControllerPtr screen = std::make_shared<QHCommonWebViewController>();
             EXPECT_TRUE(setScreenValue(screen, "url", page("web-bridge.html")));
             return screen;
         },
         page("web-bridge.html"), "", "网页桥接", true, 0},
        {"common page by name, a text and a title",
         [] {
             ui::ViewControllerPtr screen = std::make_shared<QHCommonWebViewController>();
             EXPECT_TRUE(setScreenValue(screen, "htmlStr", "<title>页内标题</title><p>正文</p>"));
             EXPECT_TRUE(setScreenValue(screen, "titleStr", "系统消息"));
             return screen;
         },
         "about:blank", "系统消息", "系统消息", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentUser()->shareModel = 0;
        auto screen = c.make();
        show(screen);
        EXPECT_EQ(base(screen)->titleString(), c.titleBeforeLoad);
        EXPECT_TRUE(ui::test::findByText("网页加载中", window)) << "loading HUD";
        // What a screenshot waits for: the page drawn, and its title read.
        ASSERT_TRUE(waitFor([] { return ui::PendingContent::allDrawn(); }));
        EXPECT_EQ(base(screen)->titleString(), c.titleAfterLoad) << "when a screenshot would be taken";
        waitForTitle(screen, c.url, c.titleAfterLoad);
        auto web = webOf(screen);
        EXPECT_EQ(run(*web, "typeof CustomJS"), std::string(c.bridge ? "object" : "undefined"));
        EXPECT_EQ(currentUser()->shareModel, c.shareModel);
        EXPECT_EQ(web->frame(), (ui::Rect{0, 64, 375, 667 - 64}));
        EXPECT_TRUE(waitFor([&] { return !ui::test::findByText("网页加载中", window); })) << "HUD hidden at finish";
    }
}

TEST_F(GenericWebPagesTest, GuideAdvertisementBackButtonEntersTheMainInterface) {
    core::UserDefaults::standard().setString("welcomeURL", page("web-second.html"));
    auto screen = std::make_shared<QHGuideAdWebViewController>();
    show(screen);
    screen->navigationBarLeftButtonPressed(nullptr);
    EXPECT_EQ(delegate->mainInterfaceEntries, 1);
}

TEST_F(GenericWebPagesTest, TappedLinksOpenNewPagesWhileOtherNavigationsLoadInPlace) {
    servePage("/data", "web-list.html");
    servePage("/web-second.html", "web-second.html");
    servePage("/web-article.html", "web-article.html");
    auto list = std::make_shared<QHIndustryDataViewController>();
    auto navigation = show(list);
    waitForTitle(list, server.url("data"), "行业数据");
    auto web = webOf(list);

    // A script navigation stays in the list page.
    run(*web, "go('web-second.html'); 1");
    ASSERT_TRUE(waitForPage(*web, server.url("web-second.html")));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    run(*web, "history.back(); 1");
    ASSERT_TRUE(waitForPage(*web, server.url("data")));

    run(*web, "document.getElementById('link').click(); 1");
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }));
    auto article = std::dynamic_pointer_cast<QHIndustryDataWebViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(article);
    EXPECT_EQ(article->url, server.url("web-article.html"));
    EXPECT_TRUE(article->hidesBottomBarWhenPushed());
    settle();
    EXPECT_EQ(web->url(), server.url("data")) << "the list page did not load the link";
}

TEST_F(GenericWebPagesTest, CommonPageShowsAddressOrTextAndPushesItselfForEachTappedLink) {
    // With both set, the address wins.
    auto first = std::make_shared<QHCommonWebViewController>();
    first->url = page("web-bridge.html");
    first->htmlStr = "<title>ignored</title>";
    auto navigation = show(first);
    waitForTitle(first, page("web-bridge.html"), "网页桥接");

    run(*webOf(first), "document.getElementById('link').click(); 1");
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }));
    auto second = std::dynamic_pointer_cast<QHCommonWebViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url, page("web-second.html"));
    EXPECT_TRUE(second->titleStr.empty() && second->htmlStr.empty());
    waitForTitle(second, page("web-second.html"), "第二页");

    run(*webOf(second), "document.getElementById('link').click(); 1");
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 3; }));
    navigation->popViewController(false);
    navigation->popViewController(false);
    EXPECT_EQ(navigation->topViewController(), first);
}

// A page screen, telling which navigations it was asked about.
template <class Page>
class Asking : public Page {
public:
    std::vector<std::string> asked;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override {
        asked.push_back(navigation.url);
        return Page::webViewShouldStartLoad(webView, navigation);
    }
};
using AskingCommonPage = Asking<QHCommonWebViewController>;

// A page that clicks its own links (one to a copy of itself, a dial link) and submits its form,
// by itself as soon as it runs, or from the handler of the link a person taps.
std::string clickingPage(bool byItself) {
    return std::string("<title>点击</title>"
                       "<a id='copy' href='?copy=1'>copy</a><a id='tel' href='tel:10086'>tel</a>"
                       "<form id='form'><input name='q' value='x'></form>"
                       "<a id='all' href='#' onclick='clickAll(); return false'>all</a>"
                       "<script>function clickAll() { document.getElementById('copy').click(); "
                       "document.getElementById('tel').click(); document.getElementById('form').submit(); }") +
           (byItself ? "setTimeout(clickAll, 0);" : "") + "</script>";
}

// The screens that open a page for each tapped link do so only for a person's tap: a page that
// clicks its links by itself opens nothing, and one tap opens one page whatever its handler
// clicks. (The rule is the web view's; each screen reads the type it is told.)
TEST_F(GenericWebPagesTest, PagesOpenOnlyForAPersonsTapAndOnePerTap) {
    struct Case {
        const char* name;
        std::string address;
        std::function<std::shared_ptr<QHWebBaseViewController>(const std::string& address)> make;
        const char* opens;
        std::function<std::string(const ui::ViewControllerPtr&)> openedURL;
    };
    const Case cases[] = {
        {"common page", page("clicking"),
         [](const std::string& address) {
             auto screen = std::make_shared<Asking<QHCommonWebViewController>>();
             screen->url = address;
             return screen;
         },
         "QHCommonWebViewController",
         [](const ui::ViewControllerPtr& opened) {
             return std::static_pointer_cast<QHCommonWebViewController>(opened)->url;
         }},
        {"industry data", server.url("data"),
         [](const std::string&) { return std::make_shared<Asking<QHIndustryDataViewController>>(); },
         "QHIndustryDataWebViewController",
         [](const ui::ViewControllerPtr& opened) {
             return std::static_pointer_cast<QHIndustryDataWebViewController>(opened)->url;
         }},
    };
    auto askedOf = [](const std::shared_ptr<QHWebBaseViewController>& screen) -> const std::vector<std::string>& {
        if (auto common = std::dynamic_pointer_cast<Asking<QHCommonWebViewController>>(screen)) return common->asked;
        return std::dynamic_pointer_cast<Asking<QHIndustryDataViewController>>(screen)->asked;
    };
    for (const auto& c : cases) {
        for (bool byItself : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byItself ? ", by itself" : ", tapped"));
            const std::string path = c.address.substr(server.baseUrl().size() - 1);
            server.on(path, tallyo::test::Reply::text(clickingPage(byItself), "text/html; charset=utf-8"));
            auto screen = c.make(c.address);
            auto navigation = show(screen);
            auto web = webOf(screen);
            ASSERT_TRUE(web);
            if (!byItself) {
                ASSERT_TRUE(waitForPage(*web, c.address));
                run(*web, "document.getElementById('all').click(); 1");
            }
            // Each of the three was asked about (the form's submission comes last).
            const auto& asked = askedOf(screen);
            ASSERT_TRUE(waitFor([&] {
                return std::find(asked.begin(), asked.end(), c.address + "?q=x") != asked.end();
            }));
            settle();
            EXPECT_EQ(ui::test::topAlert(), nullptr) << "no dial question";
            if (byItself) {
                EXPECT_EQ(navigation->viewControllers().size(), 1u);
            } else {
                ASSERT_EQ(navigation->viewControllers().size(), 2u);
                auto opened = navigation->viewControllers().back();
                ASSERT_STREQ(opened->className(), c.opens);
                EXPECT_EQ(c.openedURL(opened), c.address + "?copy=1");
            }
        }
    }
}

// HTML text comes from outside (a push message): its scripts do not run, a refresh it carries
// opens nothing, and its tapped links are answered by kind: a web address opens a page, a dial
// link asks to dial its number, a mail link goes to the desktop's mail program, and a link of
// another scheme says it cannot be opened. (The test's desktop has neither dialler nor mail
// program.)
TEST_F(GenericWebPagesTest, CommonPageRunsNoScriptOfItsTextAndAnswersEachKindOfLink) {
    struct Link {
        const char* id;
        std::string href;
        std::string question;  // the dial question's title (the number), answered 拨打
        std::string handed;    // the address handed to the desktop
        std::string told;      // the alert that follows: title, a line break, message
        bool opensPage = false;
    };
    const Link links[] = {
        // The engine itself refuses a local file to a page, without asking; the tap is answered
        // all the same.
        {"file", "file:///etc/passwd", "", "", "提示\n无法打开该链接"},
        {"ftp", "ftp://127.0.0.1/x", "", "", "提示\n无法打开该链接"},
        {"data", "data:text/html,x", "", "", "提示\n无法打开该链接"},
        {"sms", "sms:10086", "", "", "提示\n无法打开该链接"},
        {"tel", "tel:95511", "95511", "tel://95511", "无法拨打电话\n本机没有拨打电话的应用，请用其他方式拨打：95511"},
        {"tel-blank", "tel:%E3%80%80", "", "", "提示\n您没有保存该用户的手机号"},
        {"mail", "mailto:li@example.cn?subject=%E4%BD%A0%E5%A5%BD", "",
         "mailto:li@example.cn?subject=%E4%BD%A0%E5%A5%BD", "无法发送邮件\n本机没有发送邮件的应用，请用其他方式发送：li@example.cn"},
        {"web", page("web-second.html"), "", "", "", true},
    };
    const std::string refreshTarget = page("web-article.html");
    auto message = std::make_shared<AskingCommonPage>();
    message->htmlStr = "<title>推送</title><meta http-equiv='refresh' content='0; url=" + refreshTarget + "'>"
                       "<p id='p'>正文</p>"
                       "<script>document.getElementById('p').textContent = '脚本';</script>";
    for (const auto& link : links) message->htmlStr += "<a id='" + std::string(link.id) + "' href='" + link.href + "'>" + link.id + "</a>";
    auto navigation = show(message);
    ASSERT_TRUE(waitFor([&] { return message->titleString() == "推送"; })) << "the app still reads the page";
    auto web = webOf(message);
    const std::string textAddress = web->url();
    ASSERT_TRUE(waitFor([&] {
        return std::find(message->asked.begin(), message->asked.end(), refreshTarget) != message->asked.end();
    }));
    EXPECT_EQ(web->url(), textAddress) << "the refresh was not followed";
    EXPECT_EQ(run(*web, "document.getElementById('p').textContent"), "正文");
    // Clicked in order: a link that opens nothing is seen to have opened nothing once the next
    // one's answer shows (the engine answers them in turn; some it refuses without asking).
    const auto& opened = ui::Application::shared().openedURLs();
    const size_t handed = opened.size();
    size_t expectedHanded = handed;
    for (const auto& link : links) {
        SCOPED_TRACE(link.id);
        run(*web, std::string("document.getElementById('") + link.id + "').click(); 1");
        const bool answered = !link.question.empty() || !link.told.empty() || link.opensPage;
        if (!answered) continue;
        ASSERT_TRUE(waitFor([&] { return ui::test::topAlert() || navigation->viewControllers().size() > 1; }));
        if (!link.question.empty()) {
            auto question = ui::test::topAlert();
            ASSERT_TRUE(question);
            EXPECT_EQ(question->title(), link.question);
            ASSERT_TRUE(ui::test::answerAlert("拨打"));
        }
        if (!link.handed.empty()) ++expectedHanded;
        EXPECT_EQ(opened.size(), expectedHanded);
        if (!link.handed.empty() && opened.size() > handed) {
            EXPECT_EQ(opened.back(), link.handed);
        }
        auto told = ui::test::topAlert();
        EXPECT_EQ(told ? told->title() + "\n" + told->message() : "", link.told);
        if (told) {
            ASSERT_TRUE(ui::test::answerAlert("确定"));
        }
        if (link.opensPage) {
            ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }));
            auto page = std::dynamic_pointer_cast<QHCommonWebViewController>(navigation->viewControllers().back());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url, link.href);
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        EXPECT_EQ(web->url(), textAddress);
    }
    EXPECT_TRUE(server.requestsTo("/pages/web-article.html").empty());
}

TEST_F(GenericWebPagesTest, CommonPageKeepsAFixedTitleOverThePagesOwn) {
    auto message = std::make_shared<QHCommonWebViewController>();
    message->htmlStr = "<html><head><title>页内标题</title></head><body><p>消息正文</p></body></html>";
    message->titleStr = "系统消息";
    show(message);
    EXPECT_EQ(message->titleString(), "系统消息");
    auto web = webOf(message);
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && run(*web, "document.title") == "页内标题"; }));
    settle();
    EXPECT_EQ(message->titleString(), "系统消息");
}

TEST_F(GenericWebPagesTest, NewcomerPageOpensTheLevelScreenAndAnswersItsCommand) {
    servePage("/newhand", "web-list.html");
    auto newcomer = std::make_shared<QHNewhandViewController>();
    auto navigation = show(newcomer);
    waitForTitle(newcomer, server.url("newhand"), "行业数据");
    auto web = webOf(newcomer);

    run(*web, "command('PersonData'); 1");
    settle(0.5);
    EXPECT_EQ(web->url(), server.url("newhand"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    run(*web, "document.getElementById('level').click(); 1");
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }));
    auto level = navigation->viewControllers().back();
    EXPECT_STREQ(level->className(), "QHUserLevelInfoViewController");
    EXPECT_TRUE(level->hidesBottomBarWhenPushed());
    EXPECT_TRUE(server.requestsTo("/userlevelInfo").empty());
}

}  // namespace
