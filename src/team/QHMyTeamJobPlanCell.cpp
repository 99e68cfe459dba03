/*
 * Draws one work-plan record as a table row and works out the row's height before it is drawn.
 * measure() decides from the record alone whether there is text, how tall it is and whether it can
 * fold; bodyHeight() turns that into a height, and layoutBody() places the views from the same
 * measurements, so the table's height and the drawn row agree. The fold state is read from the
 * record, not kept in the cell, so a reused row follows whatever record it is given. Cells come
 * from make(), which runs build() before updateData() may be called.
 */
#include "team/QHMyTeamJobPlanCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIColorAdditions.h"

using team::label;
using team::line;

namespace {

double width() { return ui::Screen::size().width; }

struct PlanText {
    bool present;
    double shown;  // the height shown (three lines while folded)
    bool folds;    // the text runs past three lines: the fold bar shows
};

// Line spacing 3 and font size 13 have to match contentLabel's, or the measured height no longer
// fits the drawn text. The fold test ignores whether the record is unfolded, so a long text keeps
// its bar after opening and can be folded again.
PlanText measure(const Json& record) {
    const std::string content = strValue(record, "content").value_or("");
    const double w = width() - 20;
    return {notEmpty(content), team::textHeight(content, 13, w, 3, team::isUnfolded(record) ? 0 : 3),
            team::runsPastThreeLines(content, 13, w, 3)};
}

// The body below the header or from the search row's top: name line, text, fold bar.
double bodyHeight(const Json& record) {
    // With a text 48 high that folds: 35 + 58 + 40 = 133. layoutBody() reaches the same figure:
    // text from 45 to 93, fold bar from 103 to 133. A change to one of these gaps has to be made
    // in both.
    const PlanText text = measure(record);
    return 35 + (text.present ? text.shown + 10 : 0) + (text.folds ? 40 : 10);
}

}  // namespace

QHMyTeamJobPlanCell::QHMyTeamJobPlanCell(std::string reuseIdentifier, bool searchRow)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), searchRow_(searchRow) {}

// The constructor creates no subviews; build() does, so a cell constructed directly has null
// labels until build() has run.
std::shared_ptr<QHMyTeamJobPlanCell> QHMyTeamJobPlanCell::make() {
    auto cell = std::make_shared<QHMyTeamJobPlanCell>();
    cell->build();
    return cell;
}
std::shared_ptr<QHMyArchiveJobPlanCell> QHMyArchiveJobPlanCell::make() {
    auto cell = std::make_shared<QHMyArchiveJobPlanCell>();
    cell->build();
    return cell;
}
std::shared_ptr<QHMyTeamJobPlanSearchCell> QHMyTeamJobPlanSearchCell::make() {
    auto cell = std::make_shared<QHMyTeamJobPlanSearchCell>();
    cell->build();
    return cell;
}

void QHMyTeamJobPlanCell::build() {
    const double w = width();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    dateLabel = label({0, 0, w, 30}, ui::Color::gray(0.467), 12, ui::TextAlignment::Center);
    dateLabel->setBackgroundColor(ui::Color::gray(0.96));
    bgView = std::make_shared<ui::View>(ui::Rect{0, 30, w, 0});
    bgView->setBackgroundColor(ui::Color::white());
    if (!searchRow_) contentView()->addSubview(dateLabel);
    contentView()->addSubview(bgView);

    nameLabel = label({10, 10, searchRow_ ? 100.0 : 150.0, 15}, ui::Color::gray(0.2), 14);
    timeLabel = label({w - 110, 10, 100, 15}, ui::Color::gray(0.467), 14, ui::TextAlignment::Right);
    line1 = line({10, 35, w - 20, 0.5}, ui::Color::gray(0.898));
    contentLabel = label({10, 45, w - 20, 0}, ui::Color::gray(0.467), 13);
    buttonView = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    buttonView->addSubview(line({10, 0, w - 20, 0.5}, ui::Color::gray(0.898)));
    stretchLabel = label({(w - 100) / 2, 0, 100, 30}, UIColor::brandBlue(), 12, ui::TextAlignment::Center);
    buttonView->addSubview(stretchLabel);
    // Clear button of the same frame, added after stretchLabel and so lying above it: it takes the
    // taps meant for the text.
    stretchBtn = std::make_shared<ui::Button>(stretchLabel->frame());
    stretchBtn->setBackgroundColor(ui::Color::clear());
    buttonView->addSubview(stretchBtn);
    underLine = line({0, 0, w, 0.5}, ui::Color::gray(0.898));
    for (const auto& part : {ui::ViewPtr(nameLabel), ui::ViewPtr(timeLabel), line1, ui::ViewPtr(contentLabel),
                             buttonView, underLine})
        bgView->addSubview(part);
    underView = line({0, 0, w, 10}, ui::Color::gray(0.96));
    if (searchRow_) contentView()->addSubview(underView);
}

double QHMyTeamJobPlanCell::layoutBody(const Json& record, double body) {
    const double w = width();
    const std::string content = strValue(record, "content").value_or("");
    const PlanText text = measure(record);
    timeLabel->setText(strValue(record, "time").value_or(""));
    ui::AttributedString attributed(content, ui::TextAttributes{.lineSpacing = 3});
    contentLabel->setAttributedText(attributed);
    contentLabel->setNumberOfLines(team::isUnfolded(record) ? 0 : 3);
    contentLabel->setFrame({10, 45, w - 20, text.present ? text.shown : 0});
    contentLabel->setHidden(!text.present);
    const double textBottom = text.present ? 45 + text.shown : 35;
    if (text.folds) {
        buttonView->setHidden(false);
        buttonView->setFrame({0, textBottom + 10, w, 30});
        stretchLabel->setAttributedText(team::foldText(team::isUnfolded(record)));
    } else {
        buttonView->setHidden(true);
        buttonView->setFrame({0, textBottom + 10, w, 0});
    }
    underLine->setFrame({0, body - 0.5, w, 0.5});
    return body;
}

void QHMyTeamJobPlanCell::updateData(const Json& record, bool display) {
    const double w = width();
    const double header = display ? 30 : 10;
    // Without a date the strip stays as a blank gap above the row, the 10 that cellForHeight()
    // adds.
    dateLabel->setText(display ? strValue(record, "date").value_or("") : "");
    dateLabel->setFrame({0, 0, w, header});
    nameLabel->setAttributedText(team::nameWithArrow(strValue(record, "name").value_or("")));
    const double body = bodyHeight(record);
    bgView->setFrame({0, header, w, body});
    layoutBody(record, body);
}

double QHMyTeamJobPlanCell::cellForHeight(const Json& record, bool display) {
    return (display ? 30 : 10) + bodyHeight(record);
}

void QHMyArchiveJobPlanCell::updateData(const Json& record, bool display) {
    QHMyTeamJobPlanCell::updateData(record, display);
    // Runs after the base fill, which writes the author into the same label.
    team::showSentTo(*nameLabel, record);
}

// The record's date takes the name's place, so the label is refitted to its width. No header is
// laid out: the body starts at 0, and the band of 10 below it makes up the rest of
// cellForHeight().
void QHMyTeamJobPlanSearchCell::updateData(const Json& record, bool) {
    const double w = width();
    nameLabel->setAttributedText(std::nullopt);
    nameLabel->setText(strValue(record, "date").value_or(""));
    const auto fitted = nameLabel->sizeThatFits({0, 0});
    nameLabel->setFrame({10, 10, fitted.width, 15});
    const double body = bodyHeight(record);
    bgView->setFrame({0, 0, w, body});
    layoutBody(record, body);
    underView->setFrame({0, body, w, 10});
}

double QHMyTeamJobPlanSearchCell::cellForHeight(const Json& record) { return bodyHeight(record) + 10; }

namespace team {
// Both branches set the colour, because a reused label still holds the one from its last record.
void showSentTo(ui::Label& label, const Json& record) {
    if (auto text = sentToText(strValue(record, "to_name").value_or(""))) {
        label.setTextColor(grey(51));
        label.setAttributedText(*text);
    } else {
        label.setAttributedText(std::nullopt);
        label.setText("发送给：暂无");
        label.setTextColor(grey(119));
    }
}
}  // namespace team
