#pragma once
// "我的收藏": favourite consultations, favourite articles and collected lessons under one bar,
// switched by a three-segment strip. Each list loads the first time its segment shows.
#include <memory>
#include <optional>

#include "foundation/PagedListScreen.h"
#include "foundation/SegmentPageController.h"
#include "media/LessonListScreen.h"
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
class QHUserConsultViewController : public PagedListScreen,
                                    public ui::AlertViewDelegate,
                                    public QHClientConsultDetailViewControllerDelegate {
public:
    const char* className() const override { return "QHUserConsultViewController"; }
    Json dictionary = Json::object();
    // The record the last long press was on (kept whole, so a reload meanwhile cannot make the
    // removal hit another record).
    std::optional<Json> selectedRecord;

    void viewDidLoad() override;
    void longPressAt(const ui::Point& pointInTable);

    // QHClientConsultDetailViewControllerDelegate
    void refreshTable() override { loadNewTableData(); }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

protected:
    void requestPage(int64_t page) override;
    Json recordIdentity(const Json& record) const override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};

// The collected audio lessons.
class QHFavVoiceViewController : public LessonListScreen {
public:
    const char* className() const override { return "QHFavVoiceViewController"; }
    Json dictionary = Json::object();

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    void didSelectRecord(const Json& record) override;
};
