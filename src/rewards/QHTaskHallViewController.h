#pragma once
// "任务大厅": the agent's shell balance and the shells still to be had today, then the newcomer
// and daily tasks. A task not yet reached opens the screen where it is done; a reached one
// claims its shells with "领取".
#include <cstdint>
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHPropertyButton.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/TableView.h"
#include "rewards/QHTaskGetSucceedView.h"

namespace ui {
class Label;
}

class QHTaskHallPointCell : public ui::TableViewCell {
public:
    QHTaskHallPointCell();
    const char* className() const override { return "QHTaskHallPointCell"; }
    static double cellForHeight();
    std::shared_ptr<ui::Button> rightBtn;
    std::vector<std::shared_ptr<ui::Label>> numLbls;
    void updateData(int64_t obtainable);
};

class QHTaskHallCommonCell : public ui::TableViewCell {
public:
    QHTaskHallCommonCell();
    const char* className() const override { return "QHTaskHallCommonCell"; }
    static double cellForHeight() { return 72; }
    // The icon of a task index; empty for indexes without one.
    static std::string iconName(int64_t index);
    std::shared_ptr<ui::ImageView> featureImgv;
    std::shared_ptr<ui::Label> titleLbl;
    std::shared_ptr<ui::Label> pointLbl;
    std::shared_ptr<QHPropertyButton> completeBtn;
    void updateData(const Json& record);
};

class QHTaskHallViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public QHTaskGetSucceedViewDelegate,
                                 public QHShareButtonsViewDelegate,
                                 public services::MessageComposeViewControllerDelegate {
public:
    const char* className() const override { return "QHTaskHallViewController"; }

    Json newerDataArray = Json::array();
    Json todayDataArray = Json::array();
    int64_t willGetPoint = 0;
    std::shared_ptr<ui::TableView> table;
    ui::ViewPtr bubble;
    std::shared_ptr<ui::Label> pointLbl;
    // The reward popup and the share panel it offers; made at load, shown by no step of the hall.
    QHTaskGetSucceedViewPtr taskGetView;
    QHShareButtonsViewPtr shareButtonsView;
    // At the right end of the page bar: opens "我的贝壳", the agent's shell record.
    std::shared_ptr<ui::Button> tipsBtn;
    bool isClaiming() const { return claiming_; }

    // The record a section and row show (null for the header row and rows out of range).
    Json recordAt(int64_t section, int64_t row) const;

    void loadTaskData();
    void loadTaskList();
    void completeBtnClick(QHPropertyButton& button);
    void cellRightBtnClick();
    void navBarRightButtonClick();

    // QHTaskGetSucceedViewDelegate
    void dismissTaskGetSucceedView() override;
    void didSelectShareBtn() override;
    // QHShareButtonsViewDelegate: only the cancel has an effect.
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView&, int64_t) override { return 0; }
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    const Json& listOf(int64_t section) const;
    bool claiming_ = false;
    // The first task list (or a failure) has arrived.
    bool answered_ = false;
    core::ScopedTimer bubbleTimer_;
};
