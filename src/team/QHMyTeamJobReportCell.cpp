/*
 * Lays out a report row: the counts, the text and, once unfolded, a grid of photos. Heights and
 * positions both come from measure(): bodyHeight() serves the table, and layoutBody() repeats its
 * sums while placing the views, so the two have to stay in step. The grid is rebuilt on each fill;
 * its buttons carry their photo's number as tag and pass taps to a delegate held weakly. The
 * variants reuse build() and layoutBody() and differ in the name line, the header and where taps
 * go.
 */
#include "team/QHMyTeamJobReportCell.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/QHMyTeamJobPlanCell.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIColorAdditions.h"

using team::label;
using team::line;

namespace {

constexpr double kCountsBottom = 115;  // name line, hairline and the two lines of counts

double width() { return ui::Screen::size().width; }
// Three photos in a line with margins of 10 and two gaps of 5: 10 + 10 + 5 + 5 = 30. A width of
// 375 gives 115.
double side() { return (width() - 30) / 3; }

// Has to count as photoAddresses() does, one per array entry with or without a url, since the
// grid's height comes from here and its buttons from there.
size_t photoCount(const Json& record) {
    const Json photos = arrayValue(record, "photos");
    return photos.is_array() ? photos.size() : 0;
}

struct ReportLayout {
    bool present;
    double shown;
    size_t photos;
    bool fold;
};

ReportLayout measure(const Json& record) {
    const std::string content = strValue(record, "content").value_or("");
    const double w = width() - 20;
    ReportLayout l{notEmpty(content), 0, photoCount(record), false};
    // Text of spaces only is empty: no label, no gap.
    if (l.present) {
        l.shown = team::textHeight(content, 13, w, 3, team::isUnfolded(record) ? 0 : 3);
        l.fold = team::runsPastThreeLines(content, 13, w, 3);
    }
    // Photos show only while unfolded, so a record with them needs the fold bar even when its text
    // is short.
    l.fold = l.fold || l.photos > 0;
    return l;
}

double bodyHeight(const Json& record) {
    const ReportLayout l = measure(record);
    // Width 375, unfolded, a text 16 high and 4 photos: 115 + 26 + (235 + 10) + 40 = 426.
    // layoutBody() agrees: text to 141, grid from 151 to 386, fold bar from 396 to 426.
    const double grid = team::isUnfolded(record) && l.photos > 0 ? QHMyTeamJobReportCell::gridHeight(l.photos) + 10 : 0;
    return kCountsBottom + (l.present ? l.shown + 10 : 0) + grid + (l.fold ? 40 : 10);
}

// A missing count reads as 0. The value 3 gives two spaces, the words, three spaces and "3个".
std::string countText(const char* what, const Json& record, const char* key) {
    return std::string("  ") + what + "   " + strValue(record, key).value_or("0") + "个";
}

}  // namespace

double QHMyTeamJobReportCell::gridHeight(size_t count) {
    if (count == 0) return 0;
    // Divided as double so that a started line counts in full: 4 photos make 2 lines, and with a
    // side of 115 that is 2 * 115 + 5 = 235. Zero is caught above, as (0 - 1) * 5 would give -5.
    const double lines = std::ceil(double(count) / 3);
    return lines * side() + (lines - 1) * 5;
}

QHMyTeamJobReportCell::QHMyTeamJobReportCell(std::string reuseIdentifier, bool searchRow)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), searchRow_(searchRow) {}

std::shared_ptr<QHMyTeamJobReportCell> QHMyTeamJobReportCell::make() {
    auto cell = std::make_shared<QHMyTeamJobReportCell>();
    cell->build();
    return cell;
}
std::shared_ptr<QHMyArchiveJobReportCell> QHMyArchiveJobReportCell::make() {
    auto cell = std::make_shared<QHMyArchiveJobReportCell>();
    cell->build();
    return cell;
}
std::shared_ptr<QHMyTeamJobReportSearchCell> QHMyTeamJobReportSearchCell::make() {
    auto cell = std::make_shared<QHMyTeamJobReportSearchCell>();
    cell->build();
    return cell;
}

void QHMyTeamJobReportCell::build() {
    const double w = width();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    dateLabel = label({0, 0, w, 30}, team::grey(119), 12, ui::TextAlignment::Center);
    dateLabel->setBackgroundColor(team::grey(245));
    bgView = std::make_shared<ui::View>(ui::Rect{0, 30, w, 0});
    bgView->setBackgroundColor(ui::Color::white());
    if (!searchRow_) contentView()->addSubview(dateLabel);
    contentView()->addSubview(bgView);

    nameLabel = label({10, 10, 150, 15}, team::grey(51), searchRow_ ? 12 : 14);
    timeLabel = label({w - 110, 10, 100, 15}, team::grey(119), 14, ui::TextAlignment::Right);
    bgView->addSubview(nameLabel);
    bgView->addSubview(timeLabel);
    bgView->addSubview(line({10, 35, w - 20, 0.5}, team::grey(229)));
    // Makes one framed count box, half the width less 20: at 375 a pair spans 10 to 177.5 and
    // 197.5 to 365.
    auto count = [&](double x, double y) {
        auto l = label({x, y, w / 2 - 20, 30}, UIColor::brandBlue(), 13);
        l->setBackgroundColor(team::grey(250));
        l->setCornerRadius(10);
        l->setBorderWidth(1);
        l->setBorderColor(team::grey(229));
        l->setClipsToBounds(true);
        bgView->addSubview(l);
        return l;
    };
    mianfangCountLabel = count(10, 45.5);
    mobaiCountLabel = count(w / 2 + 10, 45.5);
    kaidanCountLabel = count(10, 85.5);
    zengyuanCountLabel = count(w / 2 + 10, 85.5);
    contentLabel = label({10, kCountsBottom + 10, w - 20, 0}, team::grey(119), 13);
    bgView->addSubview(contentLabel);
    picView = std::make_shared<ui::View>(ui::Rect{0, kCountsBottom, w, 0});
    bgView->addSubview(picView);
    buttonView = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    buttonView->addSubview(line({10, 0, w - 20, 0.5}, team::grey(229)));
    stretchLabel = label({(w - 100) / 2, 0, 100, 30}, UIColor::brandBlue(), 12, ui::TextAlignment::Center);
    buttonView->addSubview(stretchLabel);
    stretchBtn = std::make_shared<ui::Button>(stretchLabel->frame());
    stretchBtn->setBackgroundColor(ui::Color::clear());
    buttonView->addSubview(stretchBtn);
    bgView->addSubview(buttonView);
    underLine = line({0, 0, w, 0.5}, team::grey(229));
    bgView->addSubview(underLine);
    underView = line({0, 0, w, 10}, team::grey(245));
    if (searchRow_) contentView()->addSubview(underView);
}

void QHMyTeamJobReportCell::layoutBody(const Json& record, double body) {
    const double w = width();
    const ReportLayout l = measure(record);
    const bool unfolded = team::isUnfolded(record);
    timeLabel->setText(strValue(record, "time").value_or(""));
    mianfangCountLabel->setText(countText("面访数量", record, "mf_num"));
    mobaiCountLabel->setText(countText("陌拜数量", record, "mb_num"));
    kaidanCountLabel->setText(countText("开单数量", record, "kd_num"));
    zengyuanCountLabel->setText(countText("增员数量", record, "zy_num"));

    contentLabel->setAttributedText(
        ui::AttributedString(strValue(record, "content").value_or(""), ui::TextAttributes{.lineSpacing = 3}));
    contentLabel->setNumberOfLines(unfolded ? 0 : 3);
    contentLabel->setHidden(!l.present);
    contentLabel->setFrame(l.present ? ui::Rect{10, kCountsBottom + 10, w - 20, l.shown} : ui::Rect{10, kCountsBottom, w - 20, 0});
    const double textBottom = l.present ? kCountsBottom + 10 + l.shown : kCountsBottom;

    // A new grid on every fill, so a reused row never keeps an earlier record's buttons.
    picView->removeFromSuperview();
    picView = std::make_shared<ui::View>();
    picView->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(picView);
    if (!unfolded || l.photos == 0) {
        // Zero height at textBottom makes gridBottom equal to textBottom, so the fold bar follows
        // the text at the usual gap of 10.
        picView->setHidden(true);
        picView->setFrame({0, textBottom, w, 0});
    } else {
        picView->setFrame({0, textBottom + 10, w, gridHeight(l.photos)});
        const double s = side();
        const auto addresses = team::photoAddresses(record);
        const auto placeholder = render::Image::named("common_default");
        // The cell owns picView and through it the buttons, so a shared pointer in their handlers
        // would form a cycle. shared_from_this() needs a cell held by a shared_ptr, as make()
        // gives.
        std::weak_ptr<QHMyTeamJobReportCell> weak = std::static_pointer_cast<QHMyTeamJobReportCell>(shared_from_this());
        for (size_t i = 0; i < addresses.size(); ++i) {
            auto button = std::make_shared<ui::Button>(
                ui::Rect{10 + double(i % 3) * (s + 5), double(i / 3) * (s + 5), s, s});
            // Starts at 1; the controllers subtract 1 to get back to the index in
            // photoAddresses().
            button->setTag(int64_t(i) + 1);
            // A photo without an address keeps its place and tag, so the numbers of those after it
            // still fit.
            if (addresses[i].empty()) button->setBackgroundImage(placeholder);
            else button->setBackgroundImageWithURL(addresses[i], placeholder);
            button->addTarget([weak](ui::Control& sender) {
                if (auto cell = weak.lock()) cell->btnClick(static_cast<ui::Button&>(sender));
            }, ui::TouchUpInside);
            picView->addSubview(button);
        }
    }
    const double gridBottom = picView->frame().maxY();
    if (l.fold) {
        buttonView->setHidden(false);
        buttonView->setFrame({0, gridBottom + 10, w, 30});
        stretchLabel->setAttributedText(team::foldText(unfolded));
    } else {
        buttonView->setHidden(true);
        buttonView->setFrame({0, gridBottom + 10, w, 0});
    }
    // picView was just added on top of the other views, so the line has to be brought forward
    // again.
    bgView->bringSubviewToFront(underLine);
    underLine->setFrame({0, body - 0.5, w, 0.5});
}

void QHMyTeamJobReportCell::updateData(const Json& record, bool display) {
    const double w = width();
    const double header = display ? 30 : 10;
    dateLabel->setText(display ? strValue(record, "date").value_or("") : "");
    dateLabel->setFrame({0, 0, w, header});
    nameLabel->setTextColor(team::grey(51));
    nameLabel->setAttributedText(team::nameWithArrow(strValue(record, "name").value_or("")));
    const double body = bodyHeight(record);
    bgView->setFrame({0, header, w, body});
    layoutBody(record, body);
}

double QHMyTeamJobReportCell::cellForHeight(const Json& record, bool display) {
    return (display ? 30 : 10) + bodyHeight(record);
}

void QHMyTeamJobReportCell::btnClick(ui::Button& button) { photoTapped(button); }

void QHMyTeamJobReportCell::photoTapped(ui::Button& button) {
    if (auto receiver = delegate.lock()) receiver->myTeamJobReportCellPicClick(button);
}

void QHMyArchiveJobReportCell::updateData(const Json& record, bool display) {
    // The base fill writes the author's name and sets the colour; showSentTo() then has the last
    // word on the same label.
    QHMyTeamJobReportCell::updateData(record, display);
    team::showSentTo(*nameLabel, record);
}

// bgView starts at 0 instead of below a header; the date stands in the name line, and the band
// under the body is the 10 in cellForHeight().
void QHMyTeamJobReportSearchCell::updateData(const Json& record, bool) {
    const double w = width();
    nameLabel->setAttributedText(std::nullopt);
    nameLabel->setText(strValue(record, "date").value_or(""));
    const auto fitted = nameLabel->sizeThatFits({0, 0});
    nameLabel->setFrame({10, 10, fitted.width, fitted.height});
    const double body = bodyHeight(record);
    bgView->setFrame({0, 0, w, body});
    layoutBody(record, body);
    underView->setFrame({0, body, w, 10});
}

double QHMyTeamJobReportSearchCell::cellForHeight(const Json& record) { return bodyHeight(record) + 10; }

// The one-member screen sets searchDelegate and not delegate, so the tap has to go this way.
void QHMyTeamJobReportSearchCell::photoTapped(ui::Button& button) {
    if (auto receiver = searchDelegate.lock()) receiver->myTeamJobReportSearchCellPicClick(button);
}

namespace team {
// An entry without a url gives an empty string rather than being skipped, which keeps positions
// equal to those in photos and to the button tags minus 1.
std::vector<std::string> photoAddresses(const Json& record) {
    std::vector<std::string> addresses;
    const Json photos = arrayValue(record, "photos");
    if (!photos.is_array()) return addresses;
    for (const auto& photo : photos) addresses.push_back(strValue(photo, "url").value_or(""));
    return addresses;
}
}  // namespace team
