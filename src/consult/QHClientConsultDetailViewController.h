#pragma once
// "客户咨询详情": one client consultation with its asker, the answers agents gave (page by page)
// and a status line telling the agent whether they may and should answer. Certified agents
// answer through the reply box; others are offered the certification upgrade. The right bar
// button marks the question as a favourite (one request a second after the last tap), and a
// tap on an answer opens the conversation under it.
// Layout and loads here; answering, the favourite and the share in ...Actions.cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "consult/AnswerThreadScreen.h"
#include "consult/ConsultScreenParts.h"
#include "foundation/PagedList.h"
#include "foundation/QHHelper.h"
#include "foundation/QHReadReplyView.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/QHShareContent.h"
#include "platform/core/RunLoop.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "shell/QHClientConsultDetailViewControllerDelegate.h"

class QHClientConsultDetailViewController : public AnswerThreadScreen,
                                            public QHScreenValues,
                                            public QHClientConsultDetailDelegateTaker,
                                            public ui::AlertViewDelegate,
                                            public QHShareButtonsViewDelegate,
                                            public services::MessageComposeViewControllerDelegate {
public:
    static constexpr double kBottomBarHeight = 52;
    static constexpr double kFavouriteDelay = 1.0;

    QHClientConsultDetailViewController();
    ~QHClientConsultDetailViewController() override;
    const char* className() const override { return "QHClientConsultDetailViewController"; }

    // The question's id, set by the opener (screen value "qid").
    int64_t qid = 0;
    std::weak_ptr<QHClientConsultDetailViewControllerDelegate> delegate;
    void setScreenValue(const std::string& key, const Json& value) override;
    void setClientConsultDetailDelegate(std::weak_ptr<QHClientConsultDetailViewControllerDelegate> owner) override {
        delegate = std::move(owner);
    }

    // ---- State (read by tests and screenshots).
    Json questionRecord = Json::object();
    const Json& answers() const { return answers_.records(); }
    bool isCollection = false;

    ui::ViewPtr topView;
    ui::ViewPtr cardView;
    std::shared_ptr<ui::Button> avatarBtn;
    ui::LabelPtr nameLabel;
    ui::LabelPtr cityLabel;
    ui::LabelPtr dateLabel;
    ui::LabelPtr titleLabel;
    ui::LabelPtr statusLabel;
    std::shared_ptr<ui::Button> statusBtn;
    ui::ViewPtr bottomView;
    std::shared_ptr<ui::Button> replyBarButton;

    // ---- Loads (this file).
    void initTopView();
    void updateTopViewData();
    void initBottomView();

    // ---- Actions (...Actions.cpp).
    // The favourite tap: a request one second after the last of quick taps.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void sendAction();
    // The bottom bar's button (tag 1): the reply box, or the upgrade alert below level 1.
    void barButtonItemClick(const ui::Button& sender);
    // The status line's tap, for agents below level 1: the upgrade page.
    void statusBtnClick();
    // Sends an answer.
    void sendText(const std::string& text);
    // The share panel for this consultation (kind 4 while the share is made).
    void showSharePanel();
    const QHShareContent& shareContent() const { return shareContent_; }

    // ui::ViewController
    void viewDidLoad() override;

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
    // QHShareButtonsViewDelegate
    void dismissShareButtonsView() override;
    void selectShareButton(int index) override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

private:
    std::weak_ptr<QHClientConsultDetailViewController> weakSelf();
    // Every request starts afresh from the user's parameters and the question id.
    Json baseParameters() const;
    void loadDetailData(int64_t page) override;
    void answersArrived(PagedList::Generation load, const Json& data);
    void answersFailed(PagedList::Generation load, bool shown, const api::Message& message);
    // The bar and the table's height by the agent's level and the first answer.
    void updateBottomBar();
    bool firstAnswerIsMine() const;
    void refreshShareContent();
    void setFavourite(bool favourite);

    core::ScopedTimer favouriteTimer_;
    QHShareContent shareContent_;
    QHShareButtonsViewPtr shareButtonsView_;
    // The share kind in effect before this page's share; put back after it.
    std::optional<int32_t> shareModelBefore_;
};
