#pragma once
// "会员等级": the server's page about membership levels for the agent's level; the page can send
// the agent to the paid certification page or the real-name verification.
#include <memory>
#include <string>

#include "web/QHWebBaseViewController.h"

class QHUserLevelInfoViewController : public QHWebBaseViewController {
public:
    const char* className() const override { return "QHUserLevelInfoViewController"; }

    // The page for a membership level.
    static std::string levelAddress(int64_t agentLevel);

    std::shared_ptr<ui::WebView> web;

    // "ActivationActivity" and "RealNameIdentifyActivity" open their screens; other names nothing.
    void showActivity(const Json& value) override;
    void viewDidLoad() override;
};
