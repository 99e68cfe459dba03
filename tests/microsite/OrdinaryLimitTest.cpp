// The ordinary agent's limit of 3 over every adder of the micro-site: the upgrade alert for
// level 0 at 3 items, the form otherwise; strengths count only the agent's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "microsite/MicrositeFixture.h"
#include "microsite/QHActivityManageViewController.h"
#include "microsite/QHCompanyStrengthViewController.h"
#include "microsite/QHPersonFengcaiViewController.h"
#include "microsite/QHRecruitManageViewController.h"

using tallyo::test::MicrositeFixture;

namespace {

// Puts four list screens through the same four pairs of agent level and item count and checks
// whether adding ends at an alert or at a form. Each table entry says how to make the screen,
// which route fills it and how to start adding, so one loop body serves them all. The loop logs
// in, registers the reply, shows the screen and waits for all records before it adds, because the
// outcome depends on the loaded items.
Json items(int count, const Json& extra = Json::object()) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json item = extra;
        item["id"] = i;
        list.push_back(item);
    }
    return list;
}

class OrdinaryLimit : public MicrositeFixture {};

}  // namespace

TEST_F(OrdinaryLimit, EveryAdderRefusesLevelZeroAtThree) {
    core::RunLoop::main().useVirtualClock();
    struct Adder {
        const char* form;
        // A factory rather than a screen, since each case needs a new one made after its level and
        // reply are set.
        std::function<std::shared_ptr<MicrositeListScreen>()> make;
        // Where the list's items come from.
        std::string listRoute;
        std::function<void(MicrositeListScreen&)> add;
        // Items the limit does not count.
        int uncounted = 0;
    };
    const Adder adders[] = {
        {"QHCreateFengcaiViewController", [] { return std::make_shared<QHPersonFengcaiViewController>(); },
         "/rest.php?r=rhelper/Certificate&action=list", [](MicrositeListScreen& s) { s.addAction(); }},
        {"QHEditRecruitViewController", [] { return std::make_shared<QHRecruitManageViewController>(); },
         "/recruitmentManage?action=list", [](MicrositeListScreen& s) { s.addAction(); }},
        {"QHEditActivityViewController", [] { return std::make_shared<QHActivityManageViewController>(); },
         "/get_activity?action=list", [](MicrositeListScreen& s) { s.addAction(); }},
        // Own strengths count; any number of recommended ones do not.
        {"QHAddStrengthViewController", [] { return std::make_shared<QHCompanyStrengthViewController>(); },
         "/companyodds?action=mylist",
         [](MicrositeListScreen& s) {
             // Strengths go through a sheet first, and the form opens from its manual entry.
             s.addAction();
             ui::test::answerSheet("手动添加");
         },
         5},
    };
    struct Case {
        int64_t level;
        int count;
        // At level 0, 2 items is the last count allowed and 3 the first refused; level 1 passes at
        // 3 and still at 5.
        bool refused;
    } cases[] = {{0, 3, true}, {0, 2, false}, {1, 3, false}, {1, 5, false}};
    for (const auto& adder : adders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(adder.form) + " level " + std::to_string(c.level) + " items " + std::to_string(c.count));
            logIn(c.level);
            Json list = items(c.count, {{"is_me", 1}});
            // With level 0 and 2 items the strengths list holds 7 records of which 2 count, so the
            // form must still open; the other adders append nothing here.
            for (const auto& other : items(adder.uncounted, {{"is_me", 0}})) list.push_back(other);
            server.on(adder.listRoute, tallyo::test::Reply::envelope(0, "ok", list));
            auto screen = adder.make();
            show(screen);
            ASSERT_TRUE(waitFor([&] { return screen->items().size() == list.size() && !screen->list().isLoading(); }));
            ui::test::settle();
            ui::test::advance(3);
            adder.add(*screen);
            ui::test::settle();
            auto alert = ui::test::topAlert();
            EXPECT_EQ(alert != nullptr, c.refused);
            if (alert) {
                EXPECT_EQ(alert->message(), "已达普通用户添加上限,升级认证获取更多权限");
                ui::test::answerAlert("取消");
                ui::test::settle();
                // Declining leaves the list on top, so no form was pushed behind the alert.
                EXPECT_EQ(nav->topViewController(), screen);
            } else {
                EXPECT_EQ(topName(), adder.form);
            }
        }
    }
}
