/*
 * Pairs a table screen with a card-like row whose height follows its text. The screen is its
 * table's data source and delegate; it gives each cell a record and has it lay itself out.
 */
#pragma once
// The recruiting templates "选择招聘模版": ready-made job titles and descriptions; a tap hands
// the template to the post form and goes back.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}

class QHRecruitStencilViewControllerDelegate {
public:
    virtual ~QHRecruitStencilViewControllerDelegate() = default;
    // stencil refers to an element of the chooser's own array, so a receiver that needs it later
    // must copy it.
    virtual void didSelectRecruitStencilSuccess(const Json& stencil) = 0;
};

class QHRecruitStencilCell : public ui::TableViewCell {
public:
    QHRecruitStencilCell();
    const char* className() const override { return "QHRecruitStencilCell"; }
    // "职位描述  " and the description without its tabs.
    static std::string descriptionText(const Json& record);
    // Must match the layout made by updateData, or cards overlap or leave gaps.
    static double cellForHeight(const Json& record);

    // Set before updateData, which reads everything from here.
    Json dict;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    ui::ViewPtr line3;
    void updateData();
};

class QHRecruitStencilViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHRecruitStencilViewController"; }

    Json dataArray = Json::array();
    Json dictionary;
    std::shared_ptr<ui::TableView> table;
    // Held weakly: the chooser doesn't keep its receiver alive.
    std::weak_ptr<QHRecruitStencilViewControllerDelegate> delegate;

    void loadDataList();

    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
};
