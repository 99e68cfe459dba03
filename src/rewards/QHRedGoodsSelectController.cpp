/*
 * Turns the opener's list of packets into rows with toggles and keeps a running choice. The
 * opener's values must be set before viewDidLoad, which copies them into working lists and drops
 * what can no longer be chosen. From then on selectRedArray and selectCents_ must change together,
 * since the bottom bar and the result handed back read both. Cells hold no lasting state: their
 * button's look is rebuilt from the choice at each binding, and its tag tells which row was
 * tapped.
 */
#include "rewards/QHRedGoodsSelectController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "foundation/CommonCellParts.h"
#include "foundation/JsonData.h"
#include "foundation/Money.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kCellIdentifier = "QHRedGoodsSelectCell";

ui::Color packetRed() { return UIColor::colorWithRedi(222, 104, 94); }
ui::Color packetGrey() { return UIColor::colorWithRedi(154, 154, 154); }


}  // namespace

// ---- The row

QHRedGoodsSelectCell::QHRedGoodsSelectCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    const auto& content = contentView();
    backImage = std::make_shared<ui::ImageView>(ui::Rect{10, 8, width - 20, 131});
    content->addSubview(backImage);
    // The two pictures are bound to button states, so setSelected alone swaps them. The button
    // joins the row last, which puts it above the labels and rules.
    selectButton = std::make_shared<ui::Button>(ui::Rect{width - 56, 18, 40, 40});
    selectButton->setImage(render::Image::named("mine_unselected"), ui::ControlStateNormal);
    selectButton->setImage(render::Image::named("mine_selected"), ui::ControlStateSelected);
    selectButton->setExclusiveTouch(true);
    moneyLabel = CommonCellParts::label({26, 18, 120, 44}, ui::Font::boldSystem(40), packetRed());
    content->addSubview(moneyLabel);
    // This x is only a starting place; updateData moves the unit behind the amount once its width
    // is known.
    yuanLabel = CommonCellParts::label({136, 36, 20, 20}, UIFont::regular(13), packetRed());
    yuanLabel->setText("元");
    content->addSubview(yuanLabel);
    captionLabel = CommonCellParts::label({width - 170, 28, 100, 20}, UIFont::regular(12), packetGrey());
    captionLabel->setText("Tallyo红包");
    captionLabel->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(captionLabel);
    auto dotted = std::make_shared<ui::ImageView>(render::Image::named("mine_red_pointline"));
    dotted->setFrame({22, 68, width - 44, 1});
    content->addSubview(dotted);
    fromLabel = CommonCellParts::label({26, 72, width - 52, 20}, UIFont::regular(14), UIColor::black35());
    content->addSubview(fromLabel);
    auto dashed = std::make_shared<ui::ImageView>(render::Image::named("mine_red_xuxian"));
    dashed->setFrame({22, 94, width - 44, 1});
    content->addSubview(dashed);
    useLabel = CommonCellParts::label({26, 97, width - 52, 20}, UIFont::regular(14), UIColor::black35());
    content->addSubview(useLabel);
    timeLabel = CommonCellParts::label({26, 117, width - 52, 18}, UIFont::regular(12), packetGrey());
    content->addSubview(timeLabel);
    content->addSubview(selectButton);
}

// Both flags must be zero. The same test guards the restored choice, the tap handler and the
// button's enabled state, so a changed rule belongs here.
bool QHRedGoodsSelectCell::isUsable(const Json& record) {
    return intValue(record, "is_consumed") == 0 && intValue(record, "is_expired") == 0;
}

std::string QHRedGoodsSelectCell::expireDateText(const Json& record) {
    const std::string text = strValue(record, "expire_date", "");
    // Ten characters, never cutting one in half.
    size_t at = 0;
    // `at` counts bytes while `count` counts characters. The first step takes a character's lead
    // byte and the inner loop skips its UTF-8 continuation bytes, so ten characters of three bytes
    // stop at byte 30.
    for (int count = 0; at < text.size() && count < 10; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

// A row may have shown another packet before, so the colours, background, texts and button state
// are set on both paths, usable or not.
void QHRedGoodsSelectCell::updateData() {
    const std::string date = expireDateText(dict);
    std::string time = "有效期至 " + date;
    bool grey = true;
    if (intValue(dict, "is_consumed") != 0) time += " (已使用)";
    else if (intValue(dict, "is_expired") != 0) time += " (已过期)";
    else grey = false;
    timeLabel->setText(time);
    moneyLabel->setTextColor(grey ? packetGrey() : packetRed());
    yuanLabel->setTextColor(grey ? packetGrey() : packetRed());
    backImage->setImage(UIImage::stretchImage(grey ? "mine_red_graybg" : "mine_red_redbg"));
    moneyLabel->setText(strValue(dict, "money", "0"));
    // Only the fitted width is wanted; the height goes back to 44 so the amount stays on its line.
    // An amount 60 wide starting at 26 then puts the unit at 26 + 60 + 10 = 96.
    moneyLabel->sizeToFit();
    auto frame = moneyLabel->frame();
    frame.height = 44;
    moneyLabel->setFrame(frame);
    auto yuan = yuanLabel->frame();
    yuan.x = frame.x + frame.width + 10;
    yuanLabel->setFrame(yuan);
    fromLabel->setText(strValue(dict, "from_type", ""));
    useLabel->setText(strValue(dict, "use_type", ""));
    // The cell does not know the current choice. cellForRow marks a chosen packet again
    // afterwards, so that step has to follow this call.
    selectButton->setSelected(false);
    selectButton->setEnabled(isUsable(dict));
}

// ---- The chooser

void QHRedGoodsSelectController::setScreenValue(const std::string& key, const Json& value) {
    // A value that is no array becomes an empty one, an unreadable amount becomes 0, and unknown
    // keys are ignored. The amount passes through whole cents, so 1250 cents are kept as 12.5
    // yuan.
    if (key == "redArray") redArray = value.is_array() ? value : Json::array();
    else if (key == "selectReds") selectReds = value.is_array() ? value : Json::array();
    else if (key == "totleMoney") totleMoney = centsFrom(value).value_or(0) / 100.0;
}

void QHRedGoodsSelectController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("红包选择");
    view()->setBackgroundColor(UIColor::grayf6());
    // Only records are packets: anything else in the list would offer a packet of no id.
    dataArray = Json::array();
    if (redArray.is_array())
        for (const auto& record : redArray)
            if (record.is_object()) dataArray.push_back(record);
    // List and sum restart from nothing together, so a repeated load cannot add the earlier choice
    // twice.
    selectRedArray = Json::array();
    selectCents_ = 0;
    // Only packets that are on offer and still usable can stay chosen.
    if (selectReds.is_array()) {
        // Packets are compared as whole records, so an earlier choice whose fields differ from the
        // offered record is dropped. One named twice is kept once, and its money is counted once.
        for (const auto& record : selectReds) {
            const bool offered = std::find(dataArray.begin(), dataArray.end(), record) != dataArray.end();
            if (!offered || !QHRedGoodsSelectCell::isUsable(record) || isChosen(record)) continue;
            selectRedArray.push_back(record);
            // The sum is kept in whole cents because adding and subtracting fractions on repeated
            // taps would leave rounding remainders. A record without "money" adds 0.
            selectCents_ += centsOf(record.is_object() && record.contains("money") ? record["money"] : Json(0));
        }
    }

    const auto screen = ui::Screen::size();
    // The table stops where the bottom bar begins: on a screen 568 high it is 459 high and ends at
    // 523, which is 568 - 45.
    tableview = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight - 45},
                                                ui::TableViewStyle::Plain);
    tableview->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableview->setBackgroundColor(ui::Color::clear());
    tableview->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableview->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(tableview);
    initResultsView();
    // Needs the label made by initResultsView and the sum worked out above, so packets chosen
    // earlier are counted in the bar from the start.
    upDataResultsView();
}

void QHRedGoodsSelectController::initResultsView() {
    const auto screen = ui::Screen::size();
    resultsView = std::make_shared<ui::View>(ui::Rect{0, screen.height - 45, screen.width, 45});
    resultsView->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
    resultsView->addSubview(line);
    // The label ends 80 points before the right edge, which leaves a gap of 10 before the button.
    redMoneyLabel = CommonCellParts::label({10, 0, screen.width - 90, 45}, UIFont::regular(12), packetGrey());
    resultsView->addSubview(redMoneyLabel);
    settlementButton = std::make_shared<ui::Button>(ui::Rect{screen.width - 70, 5, 50, 35});
    settlementButton->setTitle("结算", ui::ControlStateNormal);
    settlementButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    settlementButton->titleLabel()->setFont(UIFont::regular(14));
    settlementButton->setBackgroundColor(packetRed());
    settlementButton->setCornerRadius(3);
    settlementButton->setClipsToBounds(true);
    // The button belongs to this screen's view, so its closure holds the screen weakly to avoid an
    // ownership cycle.
    std::weak_ptr<QHRedGoodsSelectController> weak =
        std::static_pointer_cast<QHRedGoodsSelectController>(shared_from_this());
    settlementButton->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->settlementClick();
    }, ui::TouchUpInside);
    resultsView->addSubview(settlementButton);
    view()->addSubview(resultsView);
}

void QHRedGoodsSelectController::upDataResultsView() {
    if (selectCents_ < 0) selectCents_ = 0;
    const std::string lead = "合计金额:";
    // Large enough for the biggest sum: a 64-bit count of cents divided by 100 has at most 17
    // digits before the point.
    char sum[48];
    std::snprintf(sum, sizeof sum, "%.1f", selectMoney());
    const std::string middle = "元    应付:";
    const std::string due = yuanText(centsOf(totleMoney));
    const std::string tail = "元";
    ui::TextAttributes fixed;
    fixed.font = UIFont::regular(12);
    fixed.foregroundColor = packetGrey();
    ui::TextAttributes amount;
    amount.font = UIFont::regular(15);
    amount.foregroundColor = packetRed();
    // The whole line first gets the small grey style; the two amounts are then restyled by range.
    ui::AttributedString text(lead + sum + middle + due + tail, fixed);
    // Ranges count UTF-16 units, not the bytes of the UTF-8 strings. With a sum of "12.5", the
    // lead takes 5 units, the sum covers 5 to 8, and the middle's 8 units put the amount due at
    // 17.
    const size_t sumAt = ui::utf16Length(lead);
    text.addAttributes(amount, {sumAt, ui::utf16Length(sum)});
    const size_t dueAt = sumAt + ui::utf16Length(sum) + ui::utf16Length(middle);
    text.addAttributes(amount, {dueAt, ui::utf16Length(due)});
    redMoneyLabel->setAttributedText(text);
}

bool QHRedGoodsSelectController::isChosen(const Json& record) const {
    return std::find(selectRedArray.begin(), selectRedArray.end(), record) != selectRedArray.end();
}

void QHRedGoodsSelectController::selectButtonClick(ui::Button& button) {
    // Undoes the offset given in cellForRow: tag 103 is row 3. A tag outside the current rows is
    // ignored.
    const int64_t row = button.tag() - 100;
    if (row < 0 || size_t(row) >= dataArray.size()) return;
    const Json& record = dataArray[size_t(row)];
    if (!QHRedGoodsSelectCell::isUsable(record)) return;
    const int64_t cents = centsOf(record.is_object() && record.contains("money") ? record["money"] : Json(0));
    // The button's look decides the direction of the toggle, so it has to agree with the list;
    // cellForRow sees to that whenever a row is bound.
    if (!button.isSelected()) {
        button.setSelected(true);
        selectCents_ += cents;
        selectRedArray.push_back(record);
    } else {
        button.setSelected(false);
        selectCents_ -= cents;
        auto& list = selectRedArray;
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward by itself only when nothing was removed.
        for (auto it = list.begin(); it != list.end();) it = *it == record ? list.erase(it) : it + 1;
    }
    upDataResultsView();
}

void QHRedGoodsSelectController::settlementClick() {
    // The choice is handed over before the screen closes, so the opener has it before the pop
    // begins. An empty choice is passed on too, with a sum of 0; if the delegate is gone, the
    // screen just closes.
    if (auto target = delegate.lock()) target->selectRedArray(selectRedArray, selectMoney());
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

int64_t QHRedGoodsSelectController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

double QHRedGoodsSelectController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHRedGoodsSelectCell::cellForHeight();
}

ui::TableViewCellPtr QHRedGoodsSelectController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHRedGoodsSelectCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<QHRedGoodsSelectCell>(kCellIdentifier);
        std::weak_ptr<QHRedGoodsSelectController> weak =
            std::static_pointer_cast<QHRedGoodsSelectController>(shared_from_this());
        // Attached only when a cell is created. Attaching it again on reuse would run the handler
        // twice for one tap, switching the packet on and straight off. The closure captures no
        // row, because a reused cell changes rows.
        cell->selectButton->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->selectButtonClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
    }
    const size_t row = size_t(indexPath.row);
    cell->selectButton->setTag(100 + indexPath.row);
    // A row past the end gets an empty record instead of reading outside the array.
    cell->dict = row < dataArray.size() ? dataArray[row] : Json::object();
    cell->updateData();
    // Comes after updateData, which has just cleared the mark; in the other order chosen packets
    // would look unchosen after scrolling.
    if (isChosen(cell->dict)) cell->selectButton->setSelected(true);
    return cell;
}
