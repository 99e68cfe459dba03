/*
 * Pairs a fixed-height row with a list page that fills in the hooks of
 * QHCompanyPagedListController, so the page holds no list state of its own here.
 */
#pragma once
// The ready-made plan books of the chosen company, page by page; a row opens the plan book
// (after a login), the bottom button the feedback page.
#include <memory>

#include "plans/QHCompanyPagedListController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHBusinessPlanCell : public ui::TableViewCell {
public:
    explicit QHBusinessPlanCell(std::string reuseIdentifier = "QHBusinessPlanCell");
    const char* className() const override { return "QHBusinessPlanCell"; }
    // Must agree with the cell's constructor, which places the divider at 69 and centres the arrow
    // for a height of 70.
    static double cellForHeight() { return 70; }

    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::ImageView> arrowImg;
    std::shared_ptr<ui::View> line;
    std::shared_ptr<ui::Label> hotLabel;
    std::shared_ptr<ui::Label> newLabel;

    void updateData(const Json& record);
};

class QHBusinessPlanViewController : public QHCompanyPagedListController {
public:
    const char* className() const override { return "QHBusinessPlanViewController"; }
    void noBtnClick();
    void viewDidLoad() override;

protected:
    std::string pageTitle() const override { return "请选择险种"; }
    // Equals the height of the button bar that viewDidLoad pins to the bottom edge; change both
    // together.
    double bottomSpace() const override { return 75; }
    net::RequestHandle sendPage(const Json& parameters) override;
    const char* companyKey() const override { return "c_id"; }
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHBusinessPlanCell::cellForHeight(); }
    void didSelectRecord(const Json& record) override;
};
