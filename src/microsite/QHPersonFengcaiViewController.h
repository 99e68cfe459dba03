#pragma once
// The photo showcase "个人风采": the agent's titled photos for the micro-site, page by page, each
// with its upload date; swipe to delete, "  添加" to upload another (ordinary agents keep 3).
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "microsite/QHCreateFengcaiViewController.h"
#include "platform/ui/TableView.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class OrdinaryUserLimit;

// One showcase entry: its date (month.day over the year), picture and title.
class QHPersonFengcaiCell : public ui::TableViewCell {
public:
    QHPersonFengcaiCell();
    const char* className() const override { return "QHPersonFengcaiCell"; }
    // "2016-05-12" → "05.12\n2016"; a date without three parts shows as it came.
    static std::string dateLines(const std::string& date);

    Json dict;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight() { return 80; }
};

class QHPersonFengcaiViewController : public QHWebBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QHCreateFengcaiViewControllerDelegate {
public:
    const char* className() const override { return "QHPersonFengcaiViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> editBtn;
    PagedList list;
    // The parameters every request starts from (a copy of the user's legacy-route set).
    Json dictionary;

    void addAction();
    void loadNewTableData();
    void loadMoreTableData();
    // QHCreateFengcaiViewControllerDelegate
    void fengcaiCreateSuccess() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 80; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void loadDataList(int64_t page);
    std::shared_ptr<OrdinaryUserLimit> limit_;
    bool deleting_ = false;
};
