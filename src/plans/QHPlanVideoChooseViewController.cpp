/*
 * Lists videos, lets the user preview one and hands the chosen one to the delegate. requestPage
 * asks for a page with the proposal's and the company's ids, and the records fill cells whose
 * height and layout rest on the same text measurement. A tap on the row leads to didSelectRecord,
 * which leaves the chooser on the stack under the preview. A tap on the cell's button leads to
 * addBtnClick, which looks the record up by the cell's current position, tells the delegate and
 * pops the chooser.
 */
#include "plans/QHPlanVideoChooseViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHCommonWebViewController.h"

namespace {

constexpr double kLineSpacing = 3;
constexpr double kButtonHeight = 40;
// A row is never lower than its button with a little room above and below it, also when its
// texts take little or no height.
constexpr double kMinimumRowHeight = kButtonHeight + 8;

// Leaves 10 points on the left, 10 before the button and the 90 the button takes with its margin.
// At a width of 375 the texts are 265 wide and end at 275, and the button starts at 285.
double textWidth() { return ui::Screen::size().width - 110; }
// Used for both the row height and the label frames, so the two can't drift apart.
double heightOf(const std::string& text) { return plans::measuredHeight(text, 13, textWidth(), kLineSpacing); }

}  // namespace

// ---- QHPlanVideoChooseCell

double QHPlanVideoChooseCell::cellForHeight(const Json& record) {
    // The 30 is 10 above the title, 10 between the texts and 10 below them. Texts of 16 and 32
    // give 78; two of height 0 would give 30, so the minimum of 48 applies.
    return std::max(kMinimumRowHeight,
                    heightOf(plans::textOf(record, "rv_title")) + heightOf(plans::textOf(record, "rv_content")) + 30);
}

QHPlanVideoChooseCell::QHPlanVideoChooseCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::white());
    // The zero heights here, and the zero y of the later views, last only until updateData places
    // them for a record.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, textWidth(), 0});
    titleLabel->setFont(UIFont::regular(13));
    titleLabel->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    titleLabel->setNumberOfLines(0);
    contentView()->addSubview(titleLabel);
    contentLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, textWidth(), 0});
    contentLabel->setFont(UIFont::regular(13));
    contentLabel->setTextColor(UIColor::colorWithRedi(119, 119, 119));
    contentLabel->setNumberOfLines(0);
    contentView()->addSubview(contentLabel);
    line = std::make_shared<ui::View>(ui::Rect{0, 0, ui::Screen::size().width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
    addBtn = plans::blueButton({ui::Screen::size().width - 90, 0, 80, kButtonHeight}, "确定添加", 13);
    contentView()->addSubview(addBtn);
}

void QHPlanVideoChooseCell::updateData(const Json& record) {
    const std::string title = plans::textOf(record, "rv_title");
    const std::string content = plans::textOf(record, "rv_content");
    titleLabel->setAttributedText(plans::lineSpaced(title, kLineSpacing));
    titleLabel->setFrame({10, 10, textWidth(), heightOf(title)});
    contentLabel->setAttributedText(plans::lineSpaced(content, kLineSpacing));
    // Placed from the title's bottom, so the title's frame has to be set first.
    contentLabel->setFrame({10, titleLabel->frame().maxY() + 10, textWidth(), heightOf(content)});
    // The line closes the row, at least as low as the button needs.
    const double lineY = std::max(contentLabel->frame().maxY() + 9, kMinimumRowHeight - 1);
    line->setFrame({0, lineY, ui::Screen::size().width, 0.5});
    auto button = addBtn->frame();
    button.y = (line->frame().maxY() - button.height) / 2;
    addBtn->setFrame(button);
}

// ---- QHPlanVideoChooseViewController

void QHPlanVideoChooseViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "planid") planid = json_convert::toText(value).value_or("");
}

void QHPlanVideoChooseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择保险视频");
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    Options options;
    // Keeps the footer even when a page brings few records, since a short page isn't taken as the
    // end of the list.
    options.paging.hidesFooterWhenShort = false;
    options.emptyRow = false;
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    loadNewTableData();
}

void QHPlanVideoChooseViewController::requestPage(int64_t page) {
    // The same dictionary serves every request: page is overwritten each time, and the user's
    // parameters set in viewDidLoad stay. The id travels as "plan_id" here, although the screen
    // value is called "planid".
    dictionary["page"] = page;
    dictionary["plan_id"] = planid;
    dictionary["c_id"] = currentUser()->companyid;
    track(HTTPManager::getVideoList(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

double QHPlanVideoChooseViewController::recordHeight(const Json& record) { return QHPlanVideoChooseCell::cellForHeight(record); }

ui::TableViewCellPtr QHPlanVideoChooseViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHPlanVideoChooseCell>(tableView.dequeueReusableCell("QHPlanVideoChooseCell"));
    // The tap is hooked up once, when the cell is made. Reused cells need no new hook because
    // addBtnClick finds the record at the time of the tap, not when the cell was filled.
    if (!cell) {
        cell = std::make_shared<QHPlanVideoChooseCell>();
        plans::onTap(cell->addBtn, shared_from_this(), [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHPlanVideoChooseViewController&>(page).addBtnClick(sender);
        });
    }
    cell->updateData(record);
    return cell;
}

void QHPlanVideoChooseViewController::didSelectRecord(const Json& record) {
    auto page = std::make_shared<QHCommonWebViewController>();
    page->url = plans::textOf(record, "rv_url");
    // Set before the push, so the page already carries it when the navigation controller takes
    // over. Without a navigation controller the page is simply dropped.
    page->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void QHPlanVideoChooseViewController::addBtnClick(ui::Button& sender) {
    auto cell = findTableViewCell(sender.superview());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    // The cell may have no position, or one past the current records: with 3 items, row 3 is
    // refused. Nothing is reported then and the chooser stays open.
    if (!path || path->row >= static_cast<int64_t>(items().size())) return;
    const Json record = itemAt(path->row);
    // The delegate is held weakly. If the opener is gone the choice is lost quietly, but the
    // chooser still pops.
    if (auto listener = delegate.lock())
        listener->planVideoChooseViewControllerVideoUrl(plans::textOf(record, "rv_url"), plans::textOf(record, "rv_title"));
    if (auto navigation = navigationController()) navigation->popViewController(true);
}
