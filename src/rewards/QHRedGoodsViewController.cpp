/*
 * Loads the user's packets page by page, draws them as cards and publishes how many are still
 * usable. The request fields live in one dictionary that is filled at load and then reused, with
 * the page number replaced for each request. A reply is first checked against the load it belongs
 * to, then handed to the list, and a short one triggers the count. The date text and the usability
 * test come from the chooser's cell, so both screens judge a packet alike.
 */
#include "rewards/QHRedGoodsViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/CommonCellParts.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/QHRedGoodsSelectController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"
#include "web/QHCommonWebViewController.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kBarHeight = 64;
// The card inside its row.
constexpr double kCardInsetX = 10;
// Taken off above and below the card, so two neighbouring cards stand 10 points apart.
constexpr double kCardInsetY = 5;
constexpr double kColumnWidth = 200;

ui::Color packetRed() { return UIColor::colorWithRedi(222, 104, 94); }
ui::Color packetGrey() { return UIColor::colorWithRedi(154, 154, 154); }
ui::Color textDark() { return UIColor::colorWithRedi(51, 51, 51); }
ui::Color textLight() { return UIColor::colorWithRedi(153, 153, 153); }


// The caller's frame decides the size of the line, not the picture's own dimensions.
std::shared_ptr<ui::ImageView> makeRule(const std::string& name, const ui::Rect& frame) {
    auto rule = std::make_shared<ui::ImageView>(frame);
    rule->setImage(render::Image::named(name));
    return rule;
}

}  // namespace

// ---- The card

QHRedGoodsCell::QHRedGoodsCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    const auto& content = contentView();

    // The labels are siblings of the card picture, not its children, so their frames add card.x
    // and card.y. Changing the insets therefore moves the contents along with the background.
    const ui::Rect card{kCardInsetX, kCardInsetY, width - 2 * kCardInsetX, cellForHeight() - 2 * kCardInsetY};
    bgImgView = std::make_shared<ui::ImageView>(card);
    content->addSubview(bgImgView);

    // The amount and its unit share one bottom line; the caption sits under them.
    priceLabel = CommonCellParts::label({card.x + 20, card.y + 22, 100, 48}, ui::Font::boldSystem(40), packetRed());
    content->addSubview(priceLabel);
    yuanLabel = CommonCellParts::label({card.x + 130, card.y + 22 + 48 - 15 - 5, 15, 15}, UIFont::regular(13), packetRed());
    yuanLabel->setText("元");
    content->addSubview(yuanLabel);
    auto caption = CommonCellParts::label({card.x + 20, card.y + 72, 120, 18}, UIFont::regular(12), packetGrey());
    caption->setText("Tallyo红包");
    content->addSubview(caption);

    // The right column, flush with the card's right edge.
    const double column = card.x + card.width - kColumnWidth;
    fromLabel = CommonCellParts::label({column, card.y + 22, kColumnWidth, 20}, UIFont::regular(14), textDark(), ui::TextAlignment::Center);
    content->addSubview(fromLabel);
    content->addSubview(makeRule("mine_red_pointline", {column + (kColumnWidth - 50) / 2, card.y + 49, 50, 2}));
    typeLabel = CommonCellParts::label({column, card.y + 58, kColumnWidth, 20}, UIFont::regular(14), textDark(), ui::TextAlignment::Center);
    content->addSubview(typeLabel);

    content->addSubview(makeRule("mine_red_xuxian", {card.x + 10, card.y + 98, card.width - 20, 2}));
    timeLabel = CommonCellParts::label({column, card.y + 107, kColumnWidth, 18}, UIFont::regular(12), textLight(), ui::TextAlignment::Center);
    content->addSubview(timeLabel);
}

// Reads only `dict`, which must be set first. The state decides the suffix, the amount's colour
// and the background together, and each is written again because the card may have shown another
// packet.
void QHRedGoodsCell::updateData() {
    const std::string date = QHRedGoodsSelectCell::expireDateText(dict);
    // Spent is told before expired: a packet that is both shows as spent.
    std::string validity = "有效期至 " + date;
    bool usable = false;
    if (intValue(dict, "is_consumed") != 0) validity += " (已使用)";
    else if (intValue(dict, "is_expired") != 0) validity += " (已过期)";
    else usable = true;
    timeLabel->setText(validity);
    priceLabel->setTextColor(usable ? packetRed() : packetGrey());
    bgImgView->setImage(UIImage::stretchImage(usable ? "mine_red_redbg" : "mine_red_graybg"));

    priceLabel->setText(strValue(dict, "money", ""));
    priceLabel->sizeToFit();
    auto price = priceLabel->frame();
    // The amount may not run into the right column.
    const double widest = bgImgView->frame().x + bgImgView->frame().width - kColumnWidth - price.x - 10 - 15;
    // The 10 and 15 reserve room for the gap and the unit. At screen width 320 the card ends at
    // 310 and the amount starts at 30, so it may be 310 - 200 - 30 - 10 - 15 = 55 wide; the unit
    // then ends at 110, exactly where the right column begins.
    if (price.width > widest) price.width = widest;
    // Fitting also changed the height; the fixed value keeps amounts of different length on the
    // same line.
    price.height = 48;
    priceLabel->setFrame(price);
    auto yuan = yuanLabel->frame();
    yuan.x = price.x + price.width + 10;
    yuanLabel->setFrame(yuan);

    fromLabel->setText(strValue(dict, "from_type", ""));
    typeLabel->setText(strValue(dict, "use_type", ""));
}

// ---- The list

std::string QHRedGoodsViewController::helpAddress() { return webMainRestBase() + "tlhelp" + "info/73902"; }

// Returns 0 for anything but an array and passes over entries that are not objects, so a malformed
// reply cannot raise the number.
uint64_t QHRedGoodsViewController::usableCount(const Json& records) {
    uint64_t count = 0;
    if (!records.is_array()) return 0;
    for (const auto& record : records)
        if (record.is_object() && QHRedGoodsSelectCell::isUsable(record)) ++count;
    return count;
}

void QHRedGoodsViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我的红包");
    setNavigationBarRightButtonTitle("帮助");
    view()->setBackgroundColor(UIColor::grayf6());
    // Must come before the first load, since requestPage only sets the page and type and relies on
    // the user's fields being there already.
    dict = currentUser()->mustParameters();

    const auto screen = ui::Screen::size();
    buildTable({0, kBarHeight, screen.width, screen.height - kBarHeight});
    loadNewTableData();
}

void QHRedGoodsViewController::requestPage(int64_t page) {
    dict["page"] = page;
    // The chooser's callers ask for "active" or "skin"; this list wants every packet.
    dict["type"] = "";
    // Remembers which load this request belongs to, so that the reply can be told from those of a
    // later reload.
    const auto load = list().generation();
    track(HTTPManager::getMyRed(
        dict,
        guarded([this, load](bool, const Json& data) {
            // A late answer from a superseded load is dropped here; otherwise old packets could
            // mix with the fresh list and start a count.
            if (!list().isCurrent(load)) return;
            // Comes before the count because updateRedCount reads items(), which must already
            // include this reply. Ten records leave the count alone, while nine or none bring it
            // up to date.
            pageArrived(load, data);
            // A short page is the last one: every packet is in, so the count is complete.
            if (!data.is_array() || data.size() < 10) updateRedCount();
        }),
        pageFailedBlock()));
}

void QHRedGoodsViewController::updateRedCount() {
    // Stored as text and counting usable packets only: twelve loaded packets of which three are
    // spent or expired give "9".
    GlobalModel::setValue(std::to_string(usableCount(items())), "red");
    // Storing reloaded the user: announce the count as the new model holds it.
    core::NotificationCenter::defaultCenter().post("NSNotification_Mine_redGoods", Json{{"red", currentUser()->red}});
}

void QHRedGoodsViewController::navigationBarRightButtonPressed(ui::Control*) {
    // Without a navigation controller there is nowhere to show the help page, so it is not even
    // created.
    auto navigation = navigationController();
    if (!navigation) return;
    auto help = std::make_shared<QHCommonWebViewController>();
    help->url = helpAddress();
    help->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(help, true);
}

ui::TableViewCellPtr QHRedGoodsViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHRedGoodsCell>(tableView.dequeueReusableCell(QHRedGoodsCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHRedGoodsCell>();
    // New and reused cards take the same path: the record goes in first, then updateData replaces
    // what the card showed before.
    cell->dict = record;
    cell->updateData();
    return cell;
}

// The record plays no part because cards have one fixed height. The cell's constructor sizes the
// card from the same function, so row and card stay in step when it changes.
double QHRedGoodsViewController::recordHeight(const Json&) { return QHRedGoodsCell::cellForHeight(); }
