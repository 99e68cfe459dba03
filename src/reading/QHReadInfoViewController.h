#pragma once
// The news home, first page of the reading tab: a carousel of featured articles with today's
// date on a badge, then one section per article category with "查看更多" to the full column.
// It shows the last successful answers from the list cache ("infoTop", "infoList") until the
// server answers.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/AutoAdPageScrollView.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}

class QHPropertyButton;

class QHReadInfoViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public AutoAdPageScrollViewDelegate {
public:
    const char* className() const override { return "QHReadInfoViewController"; }

    Json topDataArray = Json::array();
    Json categoryDataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<AutoAdPageScrollView> autoView;
    std::shared_ptr<ui::Label> dateLbl;

    // Both requests, one after the other, each answer applied by itself.
    void loadReadData();
    // One view per carousel item; an empty list keeps the views shown.
    void configHeader(const Json& items);
    static std::string currentDateString();
    // The column of section `section`.
    void viewMoreBtnClick(int64_t section);

    // AutoAdPageScrollViewDelegate
    void didClickPage(AutoAdPageScrollView& banner, int64_t index) override;
    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::weak_ptr<QHReadInfoViewController> weakSelf();
    // A "查看更多" button at `frame` that opens the column of `section`.
    std::shared_ptr<QHPropertyButton> sectionMoreButton(const ui::Rect& frame, int64_t section);
    Json rowsOfSection(int64_t section) const;
    // Bit 1: the carousel answered (or failed), bit 2: the categories.
    int answered_ = 0;
};
