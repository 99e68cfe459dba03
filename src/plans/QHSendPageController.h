#pragma once
// What the plan preview and the car quote page share: a server page above a send bar whose
// content follows GlobalModel::planSendType (0 answers a client with the typed answer, the other
// values share), the answer box and the bar following the keyboard for the page's life, the
// share panel and payload, and the share kind held at a link share while the page is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHHelper.h"
#include "foundation/ShareKindHold.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextView.h"
#include "plans/PlanSupport.h"
#include "web/QHWebBaseViewController.h"

// Posted when a proposal is sent to a client: {"planid" (number), "url", "content"}.
inline constexpr const char* kClientSendPlanNotification = "NSNotification_client_sendPlan";

class QHSendPageController : public QHWebBaseViewController, public QHScreenValues, public ui::TextViewDelegate {
public:
    static constexpr const char* kAnswerPlaceholder = "请输入回答内容";

    std::string url;
    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::View> botView;
    std::shared_ptr<ui::TextView> contentTF;

    // "发送计划书": the share panel, or in the answer mode the typed answer to the client.
    void buttonClick();
    void keyBoardFrameChangeToHeight(double height);

    // QHScreenValues ("url", "dict")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    struct Look {
        std::string title;
        std::string descriptionWord;  // "保险计划书" or "车险计划书"
        const char* planIdKey;        // the record's id sent with an answer
        bool setsShareUrl;            // the car page records the shared link first
    };
    virtual Look look() const = 0;
    // How far the page reaches down, and the buttons of a share bar (the answer mode has its box).
    virtual double webBottom(int32_t sendType, double barHeight) const = 0;
    virtual bool hasBar(int32_t sendType) const { return true; }
    virtual bool hasBackButton(int32_t sendType) const { return false; }
    virtual void backbuttonClick() {}
    // The screen an answer returns to (nullptr: the root).
    virtual ui::ViewControllerPtr answerReturn(const std::vector<ui::ViewControllerPtr>& stack) const = 0;

private:
    void sendAnswer();
    void keyboardMoved(const core::Notification& note);

    std::vector<core::Observer> keyboardObservers_;
    ShareKindHold shareKind_;
};
