#pragma once
// The video chooser ("选择保险视频"): the server's insurance videos page by page; a row opens the
// video's page for a preview, its "确定添加" hands the video back. Opened by class name (screen
// value "planid"; the opener through QHPlanVideoChooseDelegateTaker).
#include <memory>
#include <string>

#include "foundation/PagedListScreen.h"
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
    // Title and description as drawn (screen width − 110, 3 points between lines) plus 30, and
    // never lower than the button needs.
    static double cellForHeight(const Json& record);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::Button> addBtn;

    void updateData(const Json& record);
};

// The library keeps its load-more footer (there is no end of the list to tell) and shows no
// empty-list row.
class QHPlanVideoChooseViewController : public PagedListScreen,
                                        public QHScreenValues,
                                        public QHPlanVideoChooseDelegateTaker {
public:
    const char* className() const override { return "QHPlanVideoChooseViewController"; }

    std::string planid;
    std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> delegate;
    Json dictionary = Json::object();

    void addBtnClick(ui::Button& sender);

    // QHScreenValues ("planid")
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHPlanVideoChooseDelegateTaker
    void setPlanVideoChooseDelegate(std::weak_ptr<QHPlanVideoChooseViewControllerDelegate> taken) override { delegate = taken; }
    // ui::ViewController
    void viewDidLoad() override;

protected:
    // PagedListScreen
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    // Opens the video's page for a preview.
    void didSelectRecord(const Json& record) override;
};
