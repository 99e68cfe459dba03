#pragma once
// A finished proposal's web page with a bottom bar by destination (GlobalModel::planSendType):
// 0 answers a client (answer box, "返回编辑", "发送计划书"), 3 only shares, 2 shows the page
// alone, any other value shares with a way back to the editor. Links to the agent's own
// micro-site open the native page, "feedback" links a general web page. Opened by the editor
// and, by class name, by the agent's list of proposals (screen values "url", "dict").
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"
#include "web/QHWebBaseViewController.h"

// Posted when a proposal is sent to a client: {"planid" (number), "url", "content"}.
inline constexpr const char* kClientSendPlanNotification = "NSNotification_client_sendPlan";

class QHPlanPreViewViewController : public QHWebBaseViewController,
                                    public QHScreenValues,
                                    public ui::TextViewDelegate {
public:
    const char* className() const override { return "QHPlanPreViewViewController"; }
    static constexpr const char* kAnswerPlaceholder = "请输入回答内容";

    std::string url;
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::View> botView;
    std::shared_ptr<ui::TextView> contentTF;

    void buttonClick();
    void backbuttonClick();
    void keyBoardFrameChangeToHeight(double height);

    // The page's share request: asks whether to share to WeChat Moments.
    void share(const std::string& text) override;
    std::map<std::string, PageCommandHandler> pageCommands() override;

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const std::string& url, ui::WebNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void holdShareKind();
    void restoreShareKind();
    void sendAnswer();
    void keyboardMoved(const core::Notification& note);

    std::vector<core::Observer> keyboardObservers_;
    bool holdsShareKind_ = false;
    int32_t previousShareKind_ = 0;
};
