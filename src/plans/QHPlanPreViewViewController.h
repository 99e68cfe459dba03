#pragma once
// A finished proposal's web page with a bottom bar by destination (GlobalModel::planSendType):
// 0 answers a client (answer box, "返回编辑", "发送计划书"), 3 only shares, 2 shows the page
// alone, any other value shares with a way back to the editor. Links to the agent's own
// micro-site open the native page, "feedback" links a general web page. Opened by the editor
// and, by class name, by the agent's list of proposals (screen values "url", "dict").
#include <map>
#include <string>

#include "plans/QHSendPageController.h"

class QHPlanPreViewViewController : public QHSendPageController {
public:
    const char* className() const override { return "QHPlanPreViewViewController"; }

    void backbuttonClick() override;
    // The page's share request: asks whether to share to WeChat Moments.
    void share(const std::string& text) override;
    std::map<std::string, PageCommandHandler> pageCommands() override;

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

protected:
    Look look() const override { return {"预览计划书", "保险计划书", "planid", false}; }
    double webBottom(int32_t sendType, double barHeight) const override { return sendType == 2 ? 0 : barHeight; }
    bool hasBar(int32_t sendType) const override { return sendType != 2; }
    bool hasBackButton(int32_t sendType) const override { return sendType != 3; }
    ui::ViewControllerPtr answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const override;
};
