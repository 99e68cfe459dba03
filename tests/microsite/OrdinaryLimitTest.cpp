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
        std::function<ui::ViewControllerPtr()> make;
        std::function<void(ui::ViewController&, const Json&)> fill;
        std::function<void(ui::ViewController&)> add;
    };
    const Adder adders[] = {
        {"QHCreateFengcaiViewController", [] { return std::make_shared<QHPersonFengcaiViewController>(); },
         [](ui::ViewController& s, const Json& l) { static_cast<QHPersonFengcaiViewController&>(s).dataArray = l; },
         [](ui::ViewController& s) { static_cast<QHPersonFengcaiViewController&>(s).addAction(); }},
        {"QHEditRecruitViewController", [] { return std::make_shared<QHRecruitManageViewController>(); },
         [](ui::ViewController& s, const Json& l) { static_cast<QHRecruitManageViewController&>(s).dataArray = l; },
         [](ui::ViewController& s) { static_cast<QHRecruitManageViewController&>(s).addAction(); }},
        {"QHEditActivityViewController", [] { return std::make_shared<QHActivityManageViewController>(); },
         [](ui::ViewController& s, const Json& l) { static_cast<QHActivityManageViewController&>(s).dataArray = l; },
         [](ui::ViewController& s) { static_cast<QHActivityManageViewController&>(s).addAction(); }},
        {"QHAddStrengthViewController", [] { return std::make_shared<QHCompanyStrengthViewController>(); },
         [](ui::ViewController& s, const Json& l) {
             // Own strengths count; any number of recommended ones do not.
             Json list = l;
             for (const auto& other : items(5, {{"is_me", 0}})) list.push_back(other);
             static_cast<QHCompanyStrengthViewController&>(s).dataArray = list;
         },
         [](ui::ViewController& s) {
             static_cast<QHCompanyStrengthViewController&>(s).addAction();
             ui::test::answerSheet("手动添加");
         }},
    };
    struct Case {
        int64_t level;
        int count;
        bool refused;
    } cases[] = {{0, 3, true}, {0, 2, false}, {1, 3, false}, {1, 5, false}};
    for (const auto& adder : adders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(adder.form) + " level " + std::to_string(c.level) + " items " + std::to_string(c.count));
            logIn(c.level);
            auto screen = adder.make();
            show(screen);
            ui::test::settle();
            ui::test::advance(3);
            adder.fill(*screen, items(c.count, {{"is_me", 1}}));
            adder.add(*screen);
            ui::test::settle();
            auto alert = ui::test::topAlert();
            EXPECT_EQ(alert != nullptr, c.refused);
            if (alert) {
                EXPECT_EQ(alert->message(), "已达普通用户添加上限,升级认证获取更多权限");
                ui::test::answerAlert("取消");
                ui::test::settle();
                EXPECT_EQ(nav->topViewController(), screen);
            } else {
                EXPECT_EQ(topName(), adder.form);
            }
        }
    }
}
