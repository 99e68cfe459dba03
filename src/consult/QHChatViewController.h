#pragma once
// One conversation as a column of chat bubbles, oldest on top: a client question thread (type 1,
// the question-and-answer routes) or a peer chat under a post's answer (type 0, the chat routes).
// The header pull fetches older messages, the footer newer ones; a push about this conversation
// fetches and appends the new messages at once. Text is sent through the reply box; below
// certification a client thread offers the upgrade instead.
// Layout, loads and placing here; replying and sending in ...Send.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "consult/ConsultScreenParts.h"
#include "consult/QHChatPlacer.h"
#include "foundation/QHHelper.h"
#include "foundation/QHReadReplyView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CancelToken.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class QHChatViewController : public QHBaseViewController,
                             public QHScreenValues,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public QHReadReplyViewDelegate,
                             public ui::AlertViewDelegate {
public:
    static constexpr const char* kChatMessageNotification = "NSNotification_home_updateChatViewMessage";
    static constexpr double kBottomBarHeight = 52;
    static constexpr int64_t kReplyMaxCount = 150;

    QHChatViewController();
    ~QHChatViewController() override;
    const char* className() const override { return "QHChatViewController"; }

    // ---- Set by the opener (screen values of the same names).
    int32_t type = 0;
    int64_t ri_id = 0;
    int64_t ria_id = 0;
    int64_t quserID = 0;
    int64_t planType = 0;
    void setScreenValue(const std::string& key, const Json& value) override;

    // ---- State (read by tests).
    const QHChatPlacer& placer() const { return *placer_; }
    int64_t page = 0;
    int64_t offset = 0;
    bool isTopRefresh = false;
    ui::TableViewPtr table;
    ui::ViewPtr barView;
    std::shared_ptr<ui::Button> replyBarButton;
    ui::LabelPtr seeLabel;
    // The sender mark of the user's own messages: 1 for the asker, 2 for the answerer.
    int64_t senderMark() const;
    bool isClientThread() const { return type != 0; }
    bool firstLoadAnswered() const { return firstAnswered_; }

    // The reply box (screen wide, 160 high, at most 150 characters), made on first use; its
    // text area takes the keyboard each time it is fetched.
    std::shared_ptr<QHReadReplyView> replyView();
    bool replyViewHidden() const { return replyHidden_; }

    // ---- Loads.
    void loadNewTableData();
    void loadMoreTableData();
    void loadChatData();
    void getNewChatData(const Json& message);
    void getNotificationData();
    void checkChatViewHiddenOrNO();
    void reloadTableScrollingToBottom(bool scroll);
    void scrollToBottomAnimated(bool animated);
    // What a list answer does once it arrived: places it, applies the title and notice rule,
    // ends the pulls and reloads (scrolling to the bottom unless it answers a header pull).
    // `counter` is the page or offset the request went out with; `live` for a live refresh.
    void listArrived(const Json& list, int64_t counter, bool live);

    // ---- Replying (...Send.cpp).
    void barButtonItemClick(const ui::Button& sender);
    void sendText(const std::string& text);

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // QHReadReplyViewDelegate
    void didFinishReadReplyAction(bool isSend, const std::string& content) override;
    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

private:
    std::weak_ptr<QHChatViewController> weakSelf();
    void initBottomView();
    // The thread's own keys over the user's parameter set.
    Json threadParameters() const;
    // The list request with the counter given (live refreshes pass 0).
    void requestList(int64_t counter, bool live);
    void listFailed(const api::Message& message);
    void endPulls();
    void measurePicture(const std::string& url);

    std::unique_ptr<QHChatPlacer> placer_;
    std::map<std::string, net::CancelToken> measuring_;
    std::shared_ptr<QHReadReplyView> replyView_;
    bool replyHidden_ = false;
    bool firstAnswered_ = false;
    core::Observer chatObserver_;
};
