#pragma once
// "新建任务公告": a task notice to chosen members of the led team: recipients from the member
// chooser, a subject and a text; "发布" sends add_message, tells the notice list and closes.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "team/QHMyTeamAddTaskControllerDelegate.h"
#include "team/QHMyTeamMemberSelectController.h"

namespace ui {
class Label;
}

class QHMyTeamAddTaskController : public QHBaseViewController,
                                  public ui::TextFieldDelegate,
                                  public ui::TextViewDelegate,
                                  public QHMyTeamMemberSelectControllerDelegate,
                                  public QHMyTeamAddTaskDelegateTaker {
public:
    static constexpr const char* kPlaceholder = "请输入今日主要工作内容";
    const char* className() const override { return "QHMyTeamAddTaskController"; }

    Json toArray = Json::array();
    Json dictionary = Json::object();
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::TextField> zhutiTF;
    std::shared_ptr<ui::TextView> contentTV;
    std::shared_ptr<ui::Button> addBtn;
    std::weak_ptr<QHMyTeamAddTaskControllerDelegate> delegate;

    void addBtnClick();
    // The first failed check's message, or nothing when the notice may go.
    std::optional<std::string> checkNotice() const;
    // The recipients' ids as the JSON text of a list of numbers.
    std::string recipientIds() const;

    void setAddTaskDelegate(std::weak_ptr<QHMyTeamAddTaskControllerDelegate> taker) override { delegate = std::move(taker); }
    void myTeamMemberSelectController(const Json& members) override;
    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

private:
    bool publishing_ = false;
    WrittenPlaceholder placeholder_{kPlaceholder, 0, ui::Color::gray(0.2), ui::Color::gray(0.467)};
};
