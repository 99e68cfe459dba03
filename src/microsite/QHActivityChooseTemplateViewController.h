/*
 * Declares the chooser screen, its row and the interface through which the chosen template leaves.
 * The screen is the data source and delegate of its own table, and templateArray is what both
 * roles read. A row is used by setting dict and then calling updateData, whereas its height comes
 * from a static function that needs no row.
 */
#pragma once
// The activity templates "模版选择": ready-made titles and descriptions; a tap hands one to the
// activity editor and goes back. Pulling down loads the first page again.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}

class QHActivityChooseTemplateViewControllerDelegate {
public:
    virtual ~QHActivityChooseTemplateViewControllerDelegate() = default;
    // The reference points into the chooser's templateArray, so a receiver that wants to keep the
    // template has to copy it.
    virtual void QHActivityChooseTemplateViewController(const Json& stencil) = 0;
};

class QHActivityTemplateCell : public ui::TableViewCell {
public:
    QHActivityTemplateCell();
    const char* className() const override { return "QHActivityTemplateCell"; }
    // "职位描述 " and the content without its tabs.
    static std::string contentText(const Json& record);
    static double cellForHeight(const Json& record);

    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    ui::ViewPtr midLine;
    std::shared_ptr<ui::Label> contLabel;
    ui::ViewPtr donwLine;
    void updateData();
};

class QHActivityChooseTemplateViewController : public QHBaseViewController,
                                               public ui::TableViewDataSource,
                                               public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHActivityChooseTemplateViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    Json templateArray = Json::array();
    int64_t page = 1;
    // Request parameters: it starts as the user's set, and "page" and "action" are overwritten at
    // each load.
    Json dict;
    std::weak_ptr<QHActivityChooseTemplateViewControllerDelegate> delegate;

    void loadActivityTemplateList();
    void loadNewTableData();

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
};
