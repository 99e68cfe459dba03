#pragma once
// The video chooser ("选择保险视频"): the server's insurance videos page by page; a row opens the
// video's page for a preview, its "确定添加" hands the video back. Opened by class name (screen
// value "planid"; the opener through QHPlanVideoChooseDelegateTaker).
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "plans/QHPlanVideoChooseViewControllerDelegate.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHPlanVideoChooseCell : public ui::TableViewCell {
public:
    explicit QHPlanVideoChooseCell(std::string reuseIdentifier = "QHPlanVideoChooseCell");
    const char* className() const override { return "QHPlanVideoChooseCell"; }
    // Title and description as drawn (screen width − 110, 3 points between lines) plus 30.
    static double cellForHeight(const Json& record);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::Button> addBtn;

    void updateData(const Json& record);
};

class QHPlanVideoChooseViewController : public QHBaseViewController,
                                        public QHScreenValues,
                                        public QHPlanVideoChooseDelegateTaker,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHPlanVideoChooseViewController"; }

    std::string planid;
    std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> delegate;
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    // No end of the list to tell: the load-more footer stays.
    PagedList list{PagedList::Options{.pageSize = 10, .hidesFooterWhenShort = false}};

    const Json& dataArray() const { return list.records(); }
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void addBtnClick(ui::Button& sender);

    // QHScreenValues ("planid")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHPlanVideoChooseDelegateTaker
    void setPlanVideoChooseDelegate(std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> taken) override { delegate = taken; }
    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void loadReadList(int64_t page);
};
