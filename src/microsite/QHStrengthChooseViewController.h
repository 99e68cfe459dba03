#pragma once
// The system's recommended strengths "系统推荐": the agent ticks some and "完成" adds them.
// Strengths already in the agent's list read "已添加" and cannot be ticked.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHStrengthChooseViewControllerDelegate {
public:
    virtual ~QHStrengthChooseViewControllerDelegate() = default;
    virtual void strengthChooseSuccess() = 0;
};

class QHStrengthChooseCell : public ui::TableViewCell {
public:
    QHStrengthChooseCell();
    const char* className() const override { return "QHStrengthChooseCell"; }
    Json dict;
    std::shared_ptr<ui::Button> selectBtn;
    std::shared_ptr<ui::Label> contentLabel;
    // Fills the row; `chosen` ticks its box.
    void updateData(bool chosen);
    static double cellForHeight(const Json& record);
};

class QHStrengthChooseViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHStrengthChooseViewController"; }

    Json dataArray = Json::array();
    // The ticked strengths' ids, in the order ticked.
    std::vector<std::string> selectArray;
    Json dictionary;
    std::shared_ptr<ui::TableView> table;
    std::weak_ptr<QHStrengthChooseViewControllerDelegate> delegate;

    void loadDataList();
    // Ticks or unticks the strength of a row (not one already added).
    void toggle(int64_t row);
    // "完成".
    void navigationBarRightButtonPressed(ui::Control* sender) override;

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;

private:
    bool sending_ = false;
};
