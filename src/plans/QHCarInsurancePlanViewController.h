#pragma once
// The agent's car-insurance quotes, page by page (the second page of the plan books pager); a
// row reopens the quote's page for sharing, a swipe deletes the quote on the server.
#include <memory>

#include "plans/QHSavedPlansController.h"

namespace ui {
class Label;
}

class QHCarInsurancePlanCell : public ui::TableViewCell {
public:
    explicit QHCarInsurancePlanCell(std::string reuseIdentifier = "QHCarInsurancePlanCell");
    const char* className() const override { return "QHCarInsurancePlanCell"; }
    static double cellForHeight() { return 70; }
    Json dict;
    std::shared_ptr<ui::View> bgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> countLabel;
    void updateData();
};

class QHCarInsurancePlanViewController : public QHSavedPlansController {
public:
    const char* className() const override { return "QHCarInsurancePlanViewController"; }
    // Below the pager's 30-point segment bar.
    QHCarInsurancePlanViewController() { listTop = 94; }

protected:
    net::RequestHandle sendPage(const Json& parameters) override;
    void sendDelete(const Json& record, Deleted deleted, Fail fail) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHCarInsurancePlanCell::cellForHeight(); }
    void didSelectRecord(const Json& record) override;
    // The server deletes by "carinsureid".
    Json recordIdentity(const Json& record) const override;
    bool showsNoDataRow() const override { return false; }
};
