#pragma once
// What the micro-site screen tests share: a loopback server as the maker's server (both bases
// pointed at it), a logged-in agent, a window with a navigation stack, stand-ins for the screens
// of other features opened by class name, and waits on the real run loop.
#include <string>

#include "foundation/GlobalModel.h"
#include "platform/core/Settings.h"
#include "support/ScreenFixture.h"

namespace tallyo::test {

class MicrositeFixture : public ScreenFixture {
protected:
    void SetUp() override {
        pointBasesAtServer();
        core::Settings::shared().set("microsite.siteAddress", server.baseUrl() + "site/kvt{userid}/");
        makeDelegate();
        logIn();
    }

    void logIn(int64_t agentLevel = 1, int64_t userlevel = 1, const std::string& money = "128.50") {
        GlobalModel::parseGlobalModelWithLoginDictionary({{"userid", "77"},
                                                          {"password", "pw-hash"},
                                                          {"realname", "张晓明"},
                                                          {"company", "平安人寿"},
                                                          {"agent_level", agentLevel},
                                                          {"userlevel", userlevel},
                                                          {"money", money},
                                                          {"um_pv", 356}});
    }

    GlobalModelPtr user() const { return delegate->globalModel; }
};

}  // namespace tallyo::test
