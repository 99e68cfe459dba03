#pragma once
// "团队数据与业绩": the team's five activity figures for today, the last week or the last month,
// each unfolding into the members' contributions. QHMyTeamDataAndResultCell is the figure row,
// also used (without its pill) by the agent's own figures page.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
class SegmentedControl;
}  // namespace ui

class QHMyTeamDataAndResultCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamDataAndResultCell";
    static std::shared_ptr<QHMyTeamDataAndResultCell> make();
    const char* className() const override { return "QHMyTeamDataAndResultCell"; }
    // The figure `index` (0 to 4; any other shows figure 0) of a figures answer.
    void updateData(const Json& figures, int64_t index);
    static double cellForHeight(const Json& figures, int64_t index);
    // The keys of figure `index`: count, unit text, list, open flag.
    struct Figure {
        const char* count;
        const char* unit;
        const char* list;
        const char* open;
    };
    static const Figure& figure(int64_t index);

    std::shared_ptr<ui::Label> stretchLabel;
    std::shared_ptr<ui::Button> stretchBtn;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> countLabel;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr stretchBgView;
    QHMyTeamDataAndResultCell();
};

class QHMyTeamDataAndResultController : public QHBaseViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMyTeamDataAndResultController"; }

    Json dictionary = Json::object();
    Json dataDic = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;

    void initTopView();
    void segmentedControlClick();
    void loadData(int64_t period);
    void stretchBtnClick(ui::Control& sender);
    // The period whose figures are on screen.
    int64_t shownPeriod() const { return shownPeriod_; }

    void viewDidLoad() override;

    int64_t numberOfSections(ui::TableView&) override { return 5; }
    int64_t numberOfRows(ui::TableView&, int64_t) override { return 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return 0.01; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }

private:
    int64_t shownPeriod_ = 0;
    uint64_t lastRequest_ = 0;
};
