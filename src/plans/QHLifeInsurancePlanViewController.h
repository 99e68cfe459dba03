#pragma once
// The agent's proposals ("我的计划书"), page by page; a row reopens a proposal (plan books in
// the web plan book page, the others in the plan preview, whose send button then shares), a
// swipe deletes it on the server.
#include <memory>

#include "plans/QHSavedPlansController.h"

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

class QHLifeInsurancePlanViewController : public QHSavedPlansController {
public:
    const char* className() const override { return "QHLifeInsurancePlanViewController"; }
    void viewDidLoad() override;

protected:
    net::RequestHandle sendPage(const Json& parameters) override;
    void sendDelete(const Json& record, Deleted deleted, Fail fail) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHLifeInsurancePlanCell::cellForHeight(); }
    void didSelectRecord(const Json& record) override;
    // The server deletes by "planid".
    Json recordIdentity(const Json& record) const override;
};
