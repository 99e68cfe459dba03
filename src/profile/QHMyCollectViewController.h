#pragma once
// "我的收藏": favourite consultations, favourite articles and collected lessons under one bar,
// switched by a three-segment strip. Each list loads the first time its segment shows.
#include <memory>
#include <optional>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/SegmentPageController.h"
#include "platform/ui/TableView.h"
#include "shell/QHClientConsultDetailViewControllerDelegate.h"

class QHMyCollectViewController : public SegmentPageController {
public:
    const char* className() const override { return "QHMyCollectViewController"; }
    ui::ViewPtr segmentTopView;
    int64_t segItemCount = 0;
    ui::ViewPtr indicator;

    void viewDidLoad() override;
    void titleStripDidChange(int64_t index) override;
    void navigationBarLeftButtonPressed();
};

// The favourite consultations; a long press removes one, the detail's favourite change reloads.
class QHUserConsultViewController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public QHClientConsultDetailViewControllerDelegate {
public:
    const char* className() const override { return "QHUserConsultViewController"; }
    Json dataArray = Json::array();
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    PagedList list;
    // The record the last long press was on (kept whole, so a reload meanwhile cannot make the
    // removal hit another record).
    std::optional<Json> selectedRecord;

    void viewDidLoad() override;
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadConsultList(int64_t page);
    void longPressAt(const ui::Point& pointInTable);

    // QHClientConsultDetailViewControllerDelegate
    void refreshTable() override { loadNewTableData(); }

    int64_t numberOfRows(ui::TableView&, int64_t) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
};

// The collected audio lessons.
class QHFavVoiceViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHFavVoiceViewController"; }
    Json dataArray = Json::array();
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    PagedList list;

    void viewDidLoad() override;
    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }
    void loadVoiceList(int64_t page);

    int64_t numberOfRows(ui::TableView&, int64_t) override { return int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
