#pragma once
// The activities "活动管理": the events the agent's micro-site announces, with their period (or
// long-term) and area badges; a swipe deletes one, "  添加" writes a new one (ordinary agents
// keep 3).
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "microsite/QHEditActivityViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class OrdinaryUserLimit;

class QHActivityManageCell : public ui::TableViewCell {
public:
    QHActivityManageCell();
    const char* className() const override { return "QHActivityManageCell"; }

    // What the row's labels say for a record.
    struct Texts {
        std::string open;
        std::string finish;
        std::string address;
    };
    static Texts textsFor(const Json& record);

    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> openTimeLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::Label> finishTimeLabel;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight() { return 80; }
};

class QHActivityManageViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public QHEditRecruitViewControllerDelegate {
public:
    const char* className() const override { return "QHActivityManageViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> editBtn;
    Json dataArray = Json::array();
    Json dic;

    void loadActivityList();
    void addAction();
    void editActivityViewControllerSaveSuccess(QHEditActivityViewController& editor) override;

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 80; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<OrdinaryUserLimit> limit_;
    bool loading_ = false;
};
