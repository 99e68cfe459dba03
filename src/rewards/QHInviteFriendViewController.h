#pragma once
// "邀请好友": the agent invites colleagues through the share panel and follows the friends
// already invited, reminding each by telephone or text message; its link leads to the agent's
// red packets. Completed invitation shares are reported to the server once each.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/core/Json.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/TableView.h"
#include "rewards/InviteShareReport.h"

class QHShareContent;

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace ui

// One invited friend: avatar, telephone number, registration state and "提醒他".
class QHInviteFriendCell : public ui::TableViewCell {
public:
    explicit QHInviteFriendCell(std::string reuseIdentifier = {});
    const char* className() const override { return "QHInviteFriendCell"; }
    static double cellForHeight() { return 60; }

    // The state text and whether the reminder is offered, by the record's "status".
    struct State {
        std::string text;
        bool certified = false;  // 3: nothing left to remind
        bool registered = false; // 2: shown in the blue of a pending step
    };
    static State stateOf(const Json& record);

    Json dict;
    std::shared_ptr<ui::Button> actionBtn;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> phoneLabel;
    std::shared_ptr<ui::Label> statusLabel;

    // Fills the row from `dict`.
    void updateData();
};

class QHInviteFriendViewController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QHShareButtonsViewDelegate,
                                     public services::MessageComposeViewControllerDelegate {
public:
    const char* className() const override { return "QHInviteFriendViewController"; }

    // The reminder text message; the download link follows it directly.
    static constexpr const char* kReminderText =
        "hi,亲爱的小伙伴，赶快去Tallyo注册下，这样我们都可以使用红包啦。下载链接：";
    // The tip under the list and under the empty view.
    static constexpr const char* kTipText = "您的好友安装并注册成功即可获得20元红包\n提醒好友,可以加快他的注册速度哦～";

    // The current user's invitation link: the main REST base, "invite/1-" and the user id.
    static std::string invitationLink();

    Json dataArray = Json::array();
    std::shared_ptr<QHShareButtonsView> shareButtonsView;
    std::shared_ptr<QHShareContent> shareContent;
    ui::ViewPtr topView;
    std::shared_ptr<ui::TableView> table;
    int64_t selectIndex = 0;
    // The empty view's two labels (null while the list or nothing is shown).
    std::shared_ptr<ui::Label> noHistoryLabel;
    std::shared_ptr<ui::Label> noHistoryTipLabel;

    // Whether the invitation records have been answered (or refused).
    bool answered() const { return answered_; }

    void addShareAppNote();
    void initTableView();
    void initNoHistoryListView();

    // Button actions.
    void explainBtnClick(ui::Control* sender);
    void goodsBtn(ui::Control* sender);
    void actionBtnClick();
    // A row's "提醒他": the reminder sheet for the row holding `button`.
    void actionBtnClick(ui::Button& button);
    void showMessageView();

    // QHShareButtonsViewDelegate
    void dismissShareButtonsView() override;
    void selectShareButton(int index) override;

    // QHBaseViewController (ui::ActionSheetDelegate): "电话" or "短信" for the selected friend.
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    void makeTopView();
    void loadInviteLog();
    // The record of the selected row; null when the row is gone.
    Json selectedRecord() const;
    // Presents a composer, or says the device cannot send text messages.
    void presentComposer(const std::string& body, const std::vector<std::string>& recipients);

    std::shared_ptr<InviteShareReport> report_;
    bool answered_ = false;
};
