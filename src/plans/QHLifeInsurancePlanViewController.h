#pragma once
// The agent's proposals ("我的计划书"), page by page; a row reopens a proposal (plan books in
// the web plan book page, the others in the plan preview, whose send button then shares), a
// swipe deletes it on the server.
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHLifeInsurancePlanCell : public ui::TableViewCell {
public:
    explicit QHLifeInsurancePlanCell(std::string reuseIdentifier = "QHLifeInsurancePlanCell");
    const char* className() const override { return "QHLifeInsurancePlanCell"; }
    static double cellForHeight() { return 70; }

    Json dict;
    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::ImageView> arrowImg;
    std::shared_ptr<ui::View> line;

    void updateData();
};

class QHLifeInsurancePlanViewController : public QHBaseViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHLifeInsurancePlanViewController"; }

    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    PagedList list;
    // The proposals shown (the list's records less those deleted since).
    Json dataArray = Json::array();

    void loadNewTableData() { list.refresh(); }
    void loadMoreTableData() { list.loadMore(); }

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

private:
    void loadDataList(int64_t page);
};
