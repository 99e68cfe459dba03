#pragma once
// Company strengths "公司优势": the agent's strengths for the micro-site, chosen from the
// system's recommendations or written by hand; a row opens the strength (editable when the
// agent wrote it), a swipe removes it. Ordinary agents may write 3 of their own.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "microsite/QHAddStrengthViewController.h"
#include "microsite/QHEditStrengthViewController.h"
#include "microsite/QHStrengthChooseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui
class OrdinaryUserLimit;

class QHCompanyStrengthCell : public ui::TableViewCell {
public:
    QHCompanyStrengthCell();
    const char* className() const override { return "QHCompanyStrengthCell"; }
    Json dict;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight(const Json& record);
};

class QHCompanyStrengthViewController : public QHBaseViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public QHStrengthChooseViewControllerDelegate,
                                        public QHAddStrengthViewControllerDelegate,
                                        public QHEditStrengthViewControllerDelegate {
public:
    const char* className() const override { return "QHCompanyStrengthViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> editBtn;
    Json dictionary;

    // How many strengths the agent wrote (those the ordinary-user limit counts).
    size_t ownCount() const;

    // "  添加": the sheet "系统推荐" / "手动添加".
    void addAction();
    void loadDataList();
    void loadNewTableData() { loadDataList(); }

    // The pages' reports.
    void strengthChooseSuccess() override;
    void addCompanyStrengthSuccess() override;
    void editCompanyStrengthSuccess(const Json& changed) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void pushScreen(const ui::ViewControllerPtr& screen);
    std::shared_ptr<OrdinaryUserLimit> limit_;
    bool loading_ = false;
    bool deleting_ = false;
};
