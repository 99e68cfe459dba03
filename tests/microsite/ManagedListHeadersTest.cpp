// The pull-down header of each of the micro-site's managed lists: the notices pull with the
// animated header, the photo showcase with the text-only one, and the lists loaded whole have
// none. A pull asks for the first page again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHActivityManageViewController.h"
#include "microsite/QHCompanyStrengthViewController.h"
#include "microsite/QHInsuredmustseeViewController.h"
#include "microsite/QHPersonFengcaiViewController.h"
#include "microsite/QHRecruitManageViewController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/test/Lists.h"

using tallyo::test::MicrositeFixture;
using tallyo::test::Reply;

namespace {

class ManagedListHeaders : public MicrositeFixture {
protected:
    void SetUp() override {
        MicrositeFixture::SetUp();
        core::RunLoop::main().useVirtualClock();
    }
};

// Returns the base pointer, so that make<...> has the same signature for each screen and fits the
// table's one function type.
template <class Screen>
std::shared_ptr<MicrositeListScreen> make() {
    return std::make_shared<Screen>();
}

}  // namespace

TEST_F(ManagedListHeaders, EachListPullsWithItsOwnHeader) {
    enum class Header { None, Plain, Animated };
    struct Case {
        const char* list;
        std::function<std::shared_ptr<MicrositeListScreen>()> make;
        // Where its list comes from.
        std::string path;
        // The route with its query picks the reply; the bare path above is what the requests are
        // counted by. The paths differ from case to case, so each count starts at zero although
        // the server is not reset in the loop.
        std::string route;
        Header header;
    } cases[] = {
        {"notices", make<QHInsuredmustseeViewController>, "/user_article", "/user_article?action=list", Header::Animated},
        {"showcase", make<QHPersonFengcaiViewController>, "/rest.php", "/rest.php?r=rhelper/Certificate&action=list",
         Header::Plain},
        {"strengths", make<QHCompanyStrengthViewController>, "/companyodds", "/companyodds?action=mylist", Header::None},
        {"recruiting posts", make<QHRecruitManageViewController>, "/recruitmentManage", "/recruitmentManage?action=list",
         Header::None},
        {"activities", make<QHActivityManageViewController>, "/get_activity", "/get_activity?action=list", Header::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        server.on(c.route, Reply::envelope(0, "ok", Json::array({{{"id", 1}, {"title", "一"}}})));
        auto screen = c.make();
        show(screen);
        // The request count alone would be met while the answer is still on its way, so the wait
        // also asks that loading has ended.
        ASSERT_TRUE(waitFor([&] { return server.requestsTo(c.path).size() == 1 && !screen->list().isLoading(); }));
        ui::test::settle();
        const auto header = screen->table->refreshHeader();
        EXPECT_EQ(header != nullptr, c.header != Header::None);
        // Lists without a header end here, since there is nothing to pull.
        if (!header) continue;
        // Pictures for the refreshing state are what tells the animated header from the text-only
        // one.
        EXPECT_EQ(!header->images(ui::RefreshState::Refreshing).empty(), c.header == Header::Animated);
        ASSERT_TRUE(ui::test::pullToRefresh(*screen->table));
        ASSERT_TRUE(waitFor([&] { return server.requestsTo(c.path).size() == 2 && !screen->list().isLoading(); }));
        // A pull starts over: asking for page 2 here would mean it was taken for loading more.
        EXPECT_EQ(server.lastRequestTo(c.path).param("page"), "1");
        ui::test::settle();
        // The header has to leave its refreshing state once the answer is in, or it would stay
        // open over the list.
        EXPECT_FALSE(header->isRefreshing());
    }
}
