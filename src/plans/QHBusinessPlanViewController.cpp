/*
 * Shows a company's plan books as a paged list and opens the one tapped. The controller supplies
 * only what is specific to this list: the server call, the row, the tap and a fixed button bar,
 * while the inherited controller provides the page blocks that the request reports to. Each JSON
 * record travels from those blocks into recordCell, whose cell lays itself out again for the
 * record, and into didSelectRecord on a tap.
 */
#include "plans/QHBusinessPlanViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace {

// The frame centres the badge on the title's first line: the title starts at 18 and is 16 high, so
// its middle is 26, and a 12 high badge starts at 26 - 6 = 20. It starts hidden at x 0, because
// its place depends on the title's width, which updateData knows.
std::shared_ptr<ui::Label> badge(const std::string& text, uint32_t colour) {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 26 - 6, 20, 12});
    label->setText(text);
    label->setFont(UIFont::regular(9));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(UIColor::colorWithRGB(colour));
    label->setCornerRadius(3);
    label->setClipsToBounds(true);
    label->setHidden(true);
    return label;
}

}  // namespace

// ---- QHBusinessPlanCell

QHBusinessPlanCell::QHBusinessPlanCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = ui::Screen::size().width;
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
    hotLabel = badge("热", 0xE9583E);
    contentView()->addSubview(hotLabel);
    newLabel = badge("新", 0x8AC250);
    contentView()->addSubview(newLabel);
    // The numbers assume a 70 high row: an arrow 15 high starts at (70 - 15) / 2 = 27.5, and the
    // divider below takes the last point, 69 to 70.
    arrowImg = std::make_shared<ui::ImageView>(ui::Rect{width - 15 - 8, (70 - 15) / 2.0, 8, 15});
    arrowImg->setImage(render::Image::named("common_arrow_83"));
    contentView()->addSubview(arrowImg);
    line = std::make_shared<ui::View>(ui::Rect{0, 69, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    contentView()->addSubview(line);
}

// Cells are recycled, so every text, frame and badge flag is set on each call; a field left alone
// would keep the previous record's state.
void QHBusinessPlanCell::updateData(const Json& record) {
    iconImg->setImageWithURL(plans::textOf(record, "img"), render::Image::named("common_default_person"));
    titleLabel->setText(plans::textOf(record, "name"));
    auto title = titleLabel->frame();
    const auto fitted = titleLabel->sizeThatFits({0, 0});
    title.width = fitted.width;
    // The height never drops below 16, so an empty name still keeps the detail line at its usual
    // place: 18 + 16 + 7 = 41.
    title.height = std::max(fitted.height, 16.0);
    titleLabel->setFrame(title);
    detailLabel->setText(plans::textOf(record, "content"));
    auto detail = detailLabel->frame();
    detail.y = title.maxY() + 7;
    detailLabel->setFrame(detail);
    const bool hot = intValue(record, "ishot") == 1;
    const bool isNew = intValue(record, "isnew") == 1;
    hotLabel->setHidden(!hot);
    auto hotFrame = hotLabel->frame();
    hotFrame.x = title.maxX() + 7;
    hotLabel->setFrame(hotFrame);
    newLabel->setHidden(!isNew);
    auto newFrame = newLabel->frame();
    // The second badge closes up when the first is hidden. With a title 60 wide, ending at 67 + 60
    // = 127, the first badge sits at 134 to 154 and the second at 161; without the first, the
    // second takes 134.
    newFrame.x = (hot ? hotFrame.maxX() : title.maxX()) + 7;
    newLabel->setFrame(newFrame);
}

// ---- QHBusinessPlanViewController

void QHBusinessPlanViewController::viewDidLoad() {
    QHCompanyPagedListController::viewDidLoad();
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, screen.height - 75, screen.width, 75});
    bar->setBackgroundColor(ui::Color::clear());
    auto feedback = std::make_shared<ui::Button>(ui::Rect{15, 10, screen.width - 30, 45});
    feedback->setBackgroundImage(render::Image::named("home_product_feedback"));
    // The cast in the handler holds because the page handed to onTap is this controller.
    plans::onTap(feedback, shared_from_this(), [](ui::ViewController& page, ui::Button&) {
        static_cast<QHBusinessPlanViewController&>(page).noBtnClick();
    });
    bar->addSubview(feedback);
    view()->addSubview(bar);
}

net::RequestHandle QHBusinessPlanViewController::sendPage(const Json& parameters) {
    return HTTPManager::v6_getPlan(parameters, pageArrivedBlock(), pageFailedBlock());
}

ui::TableViewCellPtr QHBusinessPlanViewController::recordCell(ui::TableView& tableView, const Json& record) {
    // The identifier must equal the cell constructor's default one, or no recycled cell would be
    // found and each row would build a new cell.
    auto cell = std::dynamic_pointer_cast<QHBusinessPlanCell>(tableView.dequeueReusableCell("QHBusinessPlanCell"));
    if (!cell) cell = std::make_shared<QHBusinessPlanCell>();
    cell->updateData(record);
    return cell;
}

void QHBusinessPlanViewController::didSelectRecord(const Json& record) {
    // A user who is not logged in is sent to the login and the tap ends there; the plan book is
    // not opened afterwards by this method.
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    QHHelper::pushScreenNamed("QHNewPlanViewController", navigationController(), {{"url", plans::textOf(record, "url")}});
}

void QHBusinessPlanViewController::noBtnClick() { QHHelper::pushFeedBackVCWithNavigation(navigationController()); }
