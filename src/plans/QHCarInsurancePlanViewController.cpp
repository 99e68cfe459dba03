/*
 * Supplies the car-quote specifics for the paged list it derives from: how a page is requested,
 * how a quote is deleted and identified, how its row looks and what a tap opens. The page reply
 * goes straight to the blocks the base class hands out, so no list state is kept here. Records
 * stay raw JSON throughout, and the delete request and the row identity both read "carinsureid".
 */
#include "plans/QHCarInsurancePlanViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

QHCarInsurancePlanCell::QHCarInsurancePlanCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    // The white card covers 60 of the row's 70 points, from 5 to 65, so two neighbouring rows show
    // a 10-point gap.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 5, width, 60});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{20, 10, 200, 20});
    titleLabel->setTextColor(UIColor::colorWithRedi(40, 40, 40));
    titleLabel->setFont(UIFont::regular(15));
    bgView->addSubview(titleLabel);
    timeLabel = std::make_shared<ui::Label>(ui::Rect{20, 35, 200, 20});
    timeLabel->setTextColor(UIColor::colorWithRedi(150, 150, 150));
    timeLabel->setFont(UIFont::regular(13));
    bgView->addSubview(timeLabel);
    countLabel = std::make_shared<ui::Label>(ui::Rect{width - 100, 0, 80, 70});
    countLabel->setTextAlignment(ui::TextAlignment::Right);
    countLabel->setTextColor(UIColor::colorWithRedi(254, 158, 72));
    countLabel->setFont(ui::Font::named("Arial-BoldMT", 15));
    bgView->addSubview(countLabel);
}

void QHCarInsurancePlanCell::updateData() {
    titleLabel->setText(plans::textOf(dict, "typeid"));
    timeLabel->setText(plans::textOf(dict, "time"));
    countLabel->setText(plans::textOf(dict, "carprice") + "万");
}

net::RequestHandle QHCarInsurancePlanViewController::sendPage(const Json& parameters) {
    return HTTPManager::my_car_insure(parameters, pageArrivedBlock(), pageFailedBlock());
}

void QHCarInsurancePlanViewController::sendDelete(const Json& record, Deleted deleted, Fail fail) {
    Json parameters = currentUser()->mustParameters();
    parameters["carinsureid"] = plans::textOf(record, "carinsureid");
    (void)HTTPManager::delete_carinsure_plan(
        parameters, [deleted](bool accepted, const api::Message& tips) { deleted(accepted, tips); },
        [fail](bool shown, const api::Message& message) { fail(shown, message); });
}

ui::TableViewCellPtr QHCarInsurancePlanViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The cast gives null when no cell is waiting for reuse. The new cell's default identifier
    // equals the string asked for here; if they differed, its cells would not be found again.
    auto cell = std::dynamic_pointer_cast<QHCarInsurancePlanCell>(tableView.dequeueReusableCell("QHCarInsurancePlanCell"));
    if (!cell) cell = std::make_shared<QHCarInsurancePlanCell>();
    cell->dict = record;
    // Must follow the assignment of dict, as it rewrites all three labels from it and so clears a
    // reused cell's old text.
    cell->updateData();
    return cell;
}

Json QHCarInsurancePlanViewController::recordIdentity(const Json& record) const {
    const auto id = plans::textOf(record, "carinsureid");
    // A record without an id yields a null Json, not an empty string.
    return id.empty() ? Json() : Json(id);
}

void QHCarInsurancePlanViewController::didSelectRecord(const Json& record) {
    // Set on the shared user model before the push, so the value is in place when the quote page
    // is created.
    currentUser()->planSendType = 1;
    QHHelper::pushScreenNamed("QHCarInsurancePreViewViewController", navigationController(), {{"url", plans::textOf(record, "url")}, {"dict", record}});
}
