/*
 * Draws notice rows of varying height and runs the list that shows them. The measuring helpers at
 * the top serve both updateData, which places the views, and cellForHeight, which tells the table
 * how high the row is, so the two agree as long as fonts, widths and spacing are changed together.
 * The controller plugs into TeamListScreen: requestPage sends the call, dayCell and dayHeight turn
 * a record into a row, and the fold button leads back to stretchBtnClick.
 */
#include "team/QHMyTeamTaskController.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIColorAdditions.h"

using team::label;

namespace {

double width() { return ui::Screen::size().width; }

// The spacing of 3 is also passed to the measuring calls below; a different value here would make
// texts outgrow their frames.
ui::AttributedString spaced(const std::string& text) {
    return ui::AttributedString(text, ui::TextAttributes{.lineSpacing = 3});
}

// width() - 40 is the name label's width: 20 less for the white box, 20 less for the label's
// margins inside it.
double recipientHeight(const Json& record) {
    return team::textHeight(QHMyTeamTaskCell::recipientText(record), 14, width() - 40, 3, 0);
}

// The limit of 0 (no limit) or 3 lines mirrors the setNumberOfLines call in updateData; the width
// matches contentLabel, b - 60.
double shownContent(const Json& record) {
    return team::textHeight(strValue(record, "content").value_or(""), 13, width() - 80, 3,
                            team::isUnfolded(record) ? 0 : 3);
}

// Measures the full text whatever the fold state, so an unfolded row keeps the button that folds
// it again.
bool folds(const Json& record) {
    return team::runsPastThreeLines(strValue(record, "content").value_or(""), 13, width() - 80, 3);
}

}  // namespace

// The identifier is a parameter so that the red-point row can pass its own and the two kinds
// aren't mixed when cells are reused.
QHMyTeamTaskCell::QHMyTeamTaskCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<QHMyTeamTaskCell> QHMyTeamTaskCell::make() {
    auto cell = std::make_shared<QHMyTeamTaskCell>();
    cell->build();
    return cell;
}

std::shared_ptr<QHMyTeamTaskRedPointCell> QHMyTeamTaskRedPointCell::make() {
    auto cell = std::make_shared<QHMyTeamTaskRedPointCell>();
    cell->build();
    const double b = width() - 20;
    // Added after build(), so the dot lies above the box's other views; radius 5 on a 10 point
    // square makes it round.
    cell->redLabel = label({b - 15, 5, 10, 10}, ui::Color::white(), 10, ui::TextAlignment::Center);
    cell->redLabel->setBackgroundColor(ui::Color::rgb(0xFF3543));
    cell->redLabel->setCornerRadius(5);
    cell->redLabel->setClipsToBounds(true);
    cell->bgView->addSubview(cell->redLabel);
    return cell;
}

// Creates the views once. Heights given as 0 here depend on the record and are filled in by
// updateData.
void QHMyTeamTaskCell::build() {
    const double w = width();
    const double b = w - 20;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    dateLabel = label({10, 0, w - 20, 30}, team::grey(119), 12, ui::TextAlignment::Center);
    contentView()->addSubview(dateLabel);
    bgView = std::make_shared<ui::View>(ui::Rect{10, 30, b, 0});
    bgView->setBackgroundColor(ui::Color::white());
    bgView->setCornerRadius(3);
    bgView->setBorderWidth(0.5);
    bgView->setBorderColor(team::grey(229));
    contentView()->addSubview(bgView);
    nameLabel = label({10, 10, b - 20, 0}, team::grey(51), 14);
    nameLabel->setNumberOfLines(0);
    subjectLabel = label({10, 20, b - 20, 15}, team::grey(51), 14);
    line1 = std::make_shared<ui::View>(ui::Rect{10, 45, b - 20, 0.5});
    line1->setBackgroundColor(team::grey(229));
    contentLabel = label({50, 55, b - 60, 0}, team::grey(119), 13);
    buttonView = std::make_shared<ui::View>(ui::Rect{0, 0, b, 30});
    auto foldLine = std::make_shared<ui::View>(ui::Rect{10, 0, b - 20, 0.5});
    foldLine->setBackgroundColor(team::grey(229));
    buttonView->addSubview(foldLine);
    // Centred on the screen's middle, as the row was drawn on the phone.
    stretchLabel = label({w / 2 - 50, 0, 100, 30}, UIColor::brandBlue(), 12, ui::TextAlignment::Center);
    buttonView->addSubview(stretchLabel);
    // A clear button over the label's frame takes the taps, while the label carries the styled
    // text.
    stretchBtn = std::make_shared<ui::Button>(stretchLabel->frame());
    stretchBtn->setBackgroundColor(ui::Color::clear());
    buttonView->addSubview(stretchBtn);
    // The casts give the braced list a single element type, without which it couldn't be deduced.
    for (const auto& part : {ui::ViewPtr(nameLabel), ui::ViewPtr(subjectLabel), line1, ui::ViewPtr(contentLabel), buttonView})
        bgView->addSubview(part);
}

// ["A","B"] gives "A;B". An entry without text adds nothing but keeps its separator.
std::string QHMyTeamTaskCell::recipientText(const Json& record) {
    std::string text;
    const Json to = arrayValue(record, "to");
    if (to.is_array() && !to.empty()) {
        for (size_t i = 0; i < to.size(); ++i) {
            if (i) text += ";";
            text += json_convert::toText(to[i]).value_or("");
        }
    } else {
        text = "暂无";
    }
    // With no list the text is already "暂无", so "members" is used when a list is there but joins
    // to a blank.
    if (!notEmpty(text)) text += strValue(record, "members").value_or("");
    return text;
}

// Each frame starts from the bottom of the one above it, so the order of these steps matters.
// Without a date header the date label shrinks from 30 to 10 points and the box moves up with it.
void QHMyTeamTaskCell::updateData(const Json& record, bool display) {
    const double w = width();
    const double b = w - 20;
    dateLabel->setText(display ? strValue(record, "date").value_or("") + "  " + strValue(record, "time").value_or("") : "");
    dateLabel->setFrame({10, 0, w - 20, display ? 30.0 : 10.0});
    const double top = dateLabel->frame().maxY();

    const Json to = arrayValue(record, "to");
    // Real recipients are drawn darker than the "暂无" text.
    nameLabel->setTextColor(to.is_array() && !to.empty() ? team::grey(51) : team::grey(119));
    nameLabel->setAttributedText(spaced(recipientText(record)));
    nameLabel->setFrame({10, 10, b - 20, recipientHeight(record)});
    subjectLabel->setText("主题 : " + strValue(record, "subject").value_or(""));
    subjectLabel->setFrame({10, nameLabel->frame().maxY() + 10, b - 20, 15});
    line1->setFrame({10, subjectLabel->frame().maxY() + 10, b - 20, 0.5});
    contentLabel->setNumberOfLines(team::isUnfolded(record) ? 0 : 3);
    contentLabel->setAttributedText(spaced(strValue(record, "content").value_or("")));
    contentLabel->setFrame({50, line1->frame().maxY() + 10, b - 60, shownContent(record)});
    if (folds(record)) {
        buttonView->setHidden(false);
        buttonView->setFrame({0, contentLabel->frame().maxY() + 10, b, 30});
        stretchLabel->setAttributedText(team::foldText(team::isUnfolded(record)));
    } else {
        // Cells are reused, so the strip is hidden here and shown again in the other branch.
        buttonView->setHidden(true);
        buttonView->setFrame({0, contentLabel->frame().maxY() + 10, b, 0});
    }
    // Taking off the date strip leaves the box the same height with or without a header.
    bgView->setFrame({10, top, b, cellForHeight(record, display) - (display ? 30 : 10)});
}

// 40 is the date strip of 30 plus 10 above the names, 20 the same with a strip of 10; 55 is the
// subject's 15 and four gaps of 10. With recipients 20 high, content 50 and a fold button, a dated
// row is 40 + 20 + 50 + 55 + 30 = 195, its box 165.
double QHMyTeamTaskCell::cellForHeight(const Json& record, bool display) {
    return (display ? 40 : 20) + recipientHeight(record) + shownContent(record) + 55 + (folds(record) ? 30 : 0);
}

// Lets the base place everything, then replaces the texts. The sender's name keeps the frame
// measured for the recipients, so cellForHeight fits this row too.
void QHMyTeamTaskRedPointCell::updateData(const Json& record, bool display) {
    QHMyTeamTaskCell::updateData(record, display);
    // The base left an attributed text on the label; it is cleared before the plain one is set.
    nameLabel->setAttributedText(std::nullopt);
    nameLabel->setText(strValue(record, "from_name").value_or(""));
    dateLabel->setText(display ? strValue(record, "date").value_or("") : "");
    redLabel->setHidden(intValue(record, "isRead") != 0);
}

void QHMyTeamTaskController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("任务公告");
    setNavigationBarRightButtonTitle("添加");
    // Must come before the load, because it fills `dictionary` and builds the table.
    buildTeamTable();
    loadNewTableData();
}

void QHMyTeamTaskController::requestPage(int64_t page) {
    dictionary["action"] = "message";
    dictionary["page"] = page;
    sendPage(dictionary);
}

void QHMyTeamTaskController::navigationBarRightButtonPressed(ui::Control*) {
    auto navigation = navigationController();
    if (!navigation) return;
    // The page is made by name, and nothing happens if the registry has none. A page that takes no
    // delegate still opens, but can't ask this list to refresh.
    auto page = ui::ScreenRegistry::shared().make("QHMyTeamAddTaskController");
    if (!page) return;
    if (auto taker = std::dynamic_pointer_cast<QHMyTeamAddTaskDelegateTaker>(page))
        taker->setAddTaskDelegate(std::static_pointer_cast<QHMyTeamAddTaskControllerDelegate>(
            std::static_pointer_cast<QHMyTeamTaskController>(shared_from_this())));
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

// The true flag makes the time count besides the date, in keeping with the header text, which
// shows both.
bool QHMyTeamTaskController::opensDay(size_t row) const { return team::showsDateHeader(rows(), row, true); }

ui::TableViewCellPtr QHMyTeamTaskController::dayCell(ui::TableView& tableView, const Json& record, bool display) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamTaskCell>(tableView.dequeueReusableCell(QHMyTeamTaskCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamTaskCell::make();
    cell->updateData(record, display);
    // The template argument is named because the handler belongs to TeamListScreen, and target and
    // method must be of one type.
    team::wireRowButton<TeamListScreen>(*cell->stretchBtn, std::static_pointer_cast<TeamListScreen>(shared_from_this()),
                                        &TeamListScreen::stretchBtnClick);
    return cell;
}

double QHMyTeamTaskController::dayHeight(const Json& record, bool display) {
    return QHMyTeamTaskCell::cellForHeight(record, display);
}
