/*
 * Lists the user's saved plans and opens the tapped one. The controller supplies the parts that
 * depend on this kind of record: the page and delete requests, the cell, the identity of a record
 * and what a tap does. A record reaches its cell as dict, and updateData then writes it into views
 * that the cell built once in its constructor.
 */
#include "plans/QHLifeInsurancePlanViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

// ---- QHLifeInsurancePlanCell

QHLifeInsurancePlanCell::QHLifeInsurancePlanCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::white());
    iconImg = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 40, 40});
    // Half of the 40 point side, which makes the picture a circle; the clipping below is what cuts
    // the image to it.
    iconImg->setCornerRadius(20);
    iconImg->setClipsToBounds(true);
    iconImg->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(iconImg);
    titleLabel = std::make_shared<ui::Label>(ui::Rect{67, 18, 200, 16});
    titleLabel->setFont(UIFont::regular(15));
    titleLabel->setTextColor(UIColor::black35());
    contentView()->addSubview(titleLabel);
    detailLabel = std::make_shared<ui::Label>(ui::Rect{67, 41, 200, 13});
    detailLabel->setFont(UIFont::regular(12));
    detailLabel->setTextColor(UIColor::black95());
    contentView()->addSubview(detailLabel);
    arrowImg = std::make_shared<ui::ImageView>(ui::Rect{width - 15 - 8, 27.5, 8, 15});
    arrowImg->setImage(render::Image::named("common_arrow_83"));
    contentView()->addSubview(arrowImg);
    // The layout is for a row 70 high: the icon has 15 above and below its 40, the arrow is
    // centred at 35, and this line fills the last point at y 69.
    line = std::make_shared<ui::View>(ui::Rect{0, 69, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    contentView()->addSubview(line);
}

// Must run after each change of dict, since a reused cell still shows its former plan.
void QHLifeInsurancePlanCell::updateData() {
    iconImg->setImageWithURL(plans::textOf(dict, "img"), render::Image::named("common_default_person"));
    titleLabel->setText(plans::textOf(dict, "planname"));
    detailLabel->setText("发送给  " + plans::textOf(dict, "insurename") + "  " + plans::textOf(dict, "time"));
}

// ---- QHLifeInsurancePlanViewController

void QHLifeInsurancePlanViewController::viewDidLoad() {
    QHSavedPlansController::viewDidLoad();
    setTitleString("我的计划书");
}

net::RequestHandle QHLifeInsurancePlanViewController::sendPage(const Json& parameters) {
    return HTTPManager::my_plans(parameters, pageArrivedBlock(), pageFailedBlock());
}

// Only the planid of the record is added to the user's parameters. The server's accepted flag is
// passed on as it came, so the caller must look at it before it treats the plan as deleted.
void QHLifeInsurancePlanViewController::sendDelete(const Json& record, Deleted deleted, Fail fail) {
    Json parameters = currentUser()->mustParameters();
    parameters["planid"] = plans::textOf(record, "planid");
    (void)HTTPManager::delete_plan(
        parameters, [deleted](bool accepted, const api::Message& tips) { deleted(accepted, tips); },
        [fail](bool shown, const api::Message& message) { fail(shown, message); });
}

ui::TableViewCellPtr QHLifeInsurancePlanViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHLifeInsurancePlanCell>(tableView.dequeueReusableCell("QHLifeInsurancePlanCell"));
    // The cast gives null both when no cell is free and when the free one has another type; either
    // way a new cell is made.
    if (!cell) cell = std::make_shared<QHLifeInsurancePlanCell>();
    cell->dict = record;
    cell->updateData();
    return cell;
}

Json QHLifeInsurancePlanViewController::recordIdentity(const Json& record) const {
    const auto id = plans::textOf(record, "planid");
    // A record without a planid gets null instead of an empty text, which would make all such
    // records look like the same one.
    return id.empty() ? Json() : Json(id);
}

void QHLifeInsurancePlanViewController::didSelectRecord(const Json& record) {
    // Set before either screen is pushed, so the value is in place when that screen starts.
    currentUser()->planSendType = 3;
    const std::string url = plans::textOf(record, "url");
    // Type 1 opens the new plan screen with the link alone; other types open the preview, which
    // also receives the whole record.
    if (intValue(record, "type") == 1) QHHelper::pushScreenNamed("QHNewPlanViewController", navigationController(), {{"url", url}});
    else QHHelper::pushScreenNamed("QHPlanPreViewViewController", navigationController(), {{"url", url}, {"dict", record}});
}
