#pragma once
// The recruiting posts "诚聘英才": the agent's job openings on the micro-site; "  添加" opens the
// form (ordinary agents keep 3), a row opens its post, a swipe deletes it.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "microsite/QHEditRecruitViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class OrdinaryUserLimit;

class QHRecruitManageCell : public ui::TableViewCell {
public:
    QHRecruitManageCell();
    const char* className() const override { return "QHRecruitManageCell"; }
    // "%@%@|%@": province, city and the education text.
    static std::string addressText(const Json& record);
    static std::string salaryText(const Json& record);

    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> companyLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> moneyLabel;
    void updateData();
    static double cellForHeight() { return 90; }
};

class QHRecruitManageViewController : public QHBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QHEditRecruitViewControllerDelegate {
public:
    const char* className() const override { return "QHRecruitManageViewController"; }

    Json dataArray = Json::array();
    Json dictionary;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> editBtn;

    void loadDataList();
    void addAction();
    void recruitMessageSaveSuccess() override;

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 90; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewDidLoad() override;

private:
    void openForm(const Json& record);
    std::shared_ptr<OrdinaryUserLimit> limit_;
    bool loading_ = false;
    bool deleting_ = false;
};
