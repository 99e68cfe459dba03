#pragma once
// What the certification and payment tests share: a loopback server as the maker's server (all
// bases pointed at it), a logged-in agent, a window with a navigation stack, stand-ins for the
// screens of other features, and waits on the real run loop over the virtual clock.
#include <string>

#include "foundation/GlobalModel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/services/WeChatBridge.h"
#include "rewards/RewardsScreens.h"
#include "support/ScreenFixture.h"

namespace tallyo::test {

class RewardsFixture : public ScreenFixture {
protected:
    void SetUp() override {
        pointBasesAtServer();
        auto& settings = core::Settings::shared();
        settings.set("services.wechat.appId", "wx-tallyo");
        settings.set("services.wechat.clientInstalled", true);
        settings.set("services.wechat.supportsApi", true);
        core::RunLoop::main().useVirtualClock();
        services::LinuxWeChatBridge::instance().clearRequests();
        registerRewardsScreens();
        makeDelegate();
        logIn();
    }

    void logIn(const std::string& money = "50.00") {
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"},
                                                          {"password", "pw-hash"},
                                                          {"realname", ""},
                                                          {"province", "浙江省"},
                                                          {"city", "杭州市"},
                                                          {"ue_citycode", 330100},
                                                          {"userlevel", 0},
                                                          {"money", money}});
    }

    GlobalModelPtr user() const { return delegate->globalModel ? delegate->globalModel : GlobalModel::sharedInstance(); }
};

}  // namespace tallyo::test
