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

// ---- QHLifeInsurancePlanCell

QHLifeInsurancePlanCell::QHLifeInsurancePlanCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::white());
    iconImg = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 40, 40});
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
    line = std::make_shared<ui::View>(ui::Rect{0, 69, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    contentView()->addSubview(line);
}

void QHLifeInsurancePlanCell::updateData() {
    iconImg->setImageWithURL(plans::textOf(dict, "img"), render::Image::named("common_default_person"));
    titleLabel->setText(plans::textOf(dict, "planname"));
    detailLabel->setText("发送给  " + plans::textOf(dict, "insurename") + "  " + plans::textOf(dict, "time"));
}

// ---- QHLifeInsurancePlanViewController

void QHLifeInsurancePlanViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的计划书");
    dictionary = plans::currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHLifeInsurancePlanViewController>(shared_from_this());
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    std::weak_ptr<QHLifeInsurancePlanViewController> weak = self;
    list.attach(table, [weak](int64_t page) {
        if (auto screen = weak.lock()) screen->loadDataList(page);
    });
    loadNewTableData();
}

void QHLifeInsurancePlanViewController::loadDataList(int64_t page) {
    dictionary["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHLifeInsurancePlanViewController> weak =
        std::static_pointer_cast<QHLifeInsurancePlanViewController>(shared_from_this());
    HTTPManager::my_plans(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->list.finish(data);
            self->dataArray = self->list.records();
            self->table->reloadData();
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->list.fail();
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (shown) self->showHttpRequestFailMessage(message);
        });
}

int64_t QHLifeInsurancePlanViewController::numberOfRows(ui::TableView&, int64_t) {
    return std::max<int64_t>(1, static_cast<int64_t>(dataArray.size()));
}

double QHLifeInsurancePlanViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return dataArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHLifeInsurancePlanCell::cellForHeight();
}

ui::TableViewCellPtr QHLifeInsurancePlanViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (dataArray.empty()) {
        auto cell = std::dynamic_pointer_cast<QHNoDataCell>(tableView.dequeueReusableCell(QHNoDataCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<QHNoDataCell>();
        cell->updateDataWith(tableView.frame());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHLifeInsurancePlanCell>(tableView.dequeueReusableCell("QHLifeInsurancePlanCell"));
    if (!cell) cell = std::make_shared<QHLifeInsurancePlanCell>();
    cell->dict = indexPath.row < static_cast<int64_t>(dataArray.size()) ? dataArray[indexPath.row] : Json();
    cell->updateData();
    return cell;
}

bool QHLifeInsurancePlanViewController::canEditRow(ui::TableView&, const ui::IndexPath&) { return !dataArray.empty(); }

void QHLifeInsurancePlanViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                          const ui::IndexPath& indexPath) {
    if (indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    const Json record = dataArray[indexPath.row];
    Json parameters = plans::currentUser()->mustParameters();
    parameters["planid"] = plans::textOf(record, "planid");
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在删除..."), view());
    std::weak_ptr<QHLifeInsurancePlanViewController> weak =
        std::static_pointer_cast<QHLifeInsurancePlanViewController>(shared_from_this());
    HTTPManager::delete_plan(
        parameters,
        [weak, record](bool accepted, const api::Message& tips) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // A refused delete keeps its row: the proposal is still on the server.
            if (!accepted) {
                HdMsgBox::sharedInstance()->showHUDTextOnly(tips, 2, self->view());
                self->table->reloadData();
                return;
            }
            Json kept = Json::array();
            int64_t removed = -1;
            for (size_t i = 0; i < self->dataArray.size(); ++i) {
                if (removed < 0 && self->dataArray[i] == record) removed = static_cast<int64_t>(i);
                else kept.push_back(self->dataArray[i]);
            }
            self->dataArray = std::move(kept);
            if (removed >= 0 && !self->dataArray.empty())
                (void)self->table->deleteRows({{0, removed}}, ui::TableViewRowAnimation::Automatic);
            self->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}

void QHLifeInsurancePlanViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (dataArray.empty() || indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    const Json record = dataArray[indexPath.row];
    plans::currentUser()->planSendType = 3;
    const std::string url = plans::textOf(record, "url");
    if (intValue(record, "type") == 1) plans::pushNamedScreen(*this, "QHNewPlanViewController", {{"url", url}});
    else plans::pushNamedScreen(*this, "QHPlanPreViewViewController", {{"url", url}, {"dict", record}});
}
