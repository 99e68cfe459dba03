#pragma once
// "同行展业", the second page of the ranking page: the peers' TOP 10 as the server ranks them,
// each with avatar, name, level, company and three counts, and the button that opens the tips
// on getting into the list. Pulling down or up asks for the same list again.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHOtherRankingViewController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHOtherRankingViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> whyBtn;

    void loadTableData();
    void loadNewTableData() { loadTableData(); }
    void loadMoreTableData() { loadTableData(); }
    void whyBtnClick();

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource, ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView&, int64_t) override { return int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void endRefreshing();
    bool answered_ = false;
};

// A peer of the list: position badge, round avatar, name, level icon, company, and a grey
// strip with the three counts.
class QHOtherRankingCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHOtherRankingCell";
    explicit QHOtherRankingCell(std::string reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHOtherRankingCell"; }
    static double cellForHeight() { return 120; }
    // The level icon of a membership level; no name outside 0 to 3.
    static std::string levelImageName(int64_t userlevel);

    Json dict;
    std::shared_ptr<ui::ImageView> rankImg;
    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::ImageView> levelImg;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> companyLabel;
    std::shared_ptr<ui::Label> countLabel1;
    std::shared_ptr<ui::Label> countLabel2;
    std::shared_ptr<ui::Label> countLabel3;

    // Fills the row from `dict`; the badge is that of the row's position.
    void updateData(const ui::IndexPath& indexPath);
};
