/*
 * Builds a fixed frame of views once and refills it from a record on demand. The caller makes the
 * view, assigns dict, then calls updateData, which can be repeated after dict changes. The
 * coverage choices come from a JSON text nested in the record's "options", while the quote count
 * and average price sit on the record itself. The count also decides the view's height and whether
 * the price line shows.
 */
#include "plans/QHCarInsurancePointView.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "plans/PlanSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

std::shared_ptr<QHCarInsurancePointView> QHCarInsurancePointView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHCarInsurancePointView>(Passkey{}, frame);
    view->setBackgroundColor(ui::Color::clear());
    // 180 points hold exactly the nine 20-point lines that updateData adds.
    view->contentView = std::make_shared<ui::View>(ui::Rect{0, 0, frame.width, 180});
    view->contentView->setBackgroundColor(ui::Color::clear());
    view->contentView->setCornerRadius(8);
    view->contentView->setBorderWidth(0.5);
    view->contentView->setBorderColor(UIColor::blue());
    // Without clipping, the square corners of the first and last lines would cover the rounded
    // border.
    view->contentView->setClipsToBounds(true);
    view->addSubview(view->contentView);
    view->priceLabel = std::make_shared<ui::Label>(ui::Rect{0, frame.height - 20, frame.width, 20});
    view->priceLabel->setTextColor(UIColor::colorWithRedi(153, 153, 153));
    view->priceLabel->setFont(UIFont::regular(14));
    view->addSubview(view->priceLabel);
    return view;
}

// 180 for the lines plus a 10-point gap makes 190; the price line adds another 20. updateData
// hides that line by the same test on "count", so the two must change together.
double QHCarInsurancePointView::viewForHeight(const Json& record) { return longValue(record, "count") > 0 ? 210 : 190; }

std::string QHCarInsurancePointView::getSeatnumberString(int64_t seatnumber) {
    if (seatnumber == 1) return "7座";
    if (seatnumber == 2) return "9座";
    // Every code other than 1 and 2, 0 included, ends up here.
    return "7座以下";
}

void QHCarInsurancePointView::updateData() {
    const JsonData options(plans::textOf(dict, "options"));
    // Options that do not parse become an empty object, so the nine lines are still built.
    const Json o = options.valid() ? *options.node() : Json::object();
    auto yesNo = [&o](const char* key) { return longValue(o, key) == 1 ? std::string("是") : std::string("否"); };
    const std::pair<std::string, std::string> lines[] = {
        {"车座数", getSeatnumberString(longValue(o, "seatnumber"))},
        {"交强险", "是"},
        {"第三方责任险", std::to_string(longValue(o, "thirdliability")) + "万元"},
        {"不计免赔特约限", yesNo("contributing")},
        {"车上人员责任险", yesNo("carpeople")},
        {"车辆损失险", yesNo("carlossy")},
        {"全车盗抢险", yesNo("carsteal")},
        {"自燃损失险", yesNo("burning")},
        {"无过责任险", yesNo("withoutliability")},
    };
    // Loops over a copy of the list, because each removal changes the subviews being walked.
    for (const auto& old : std::vector<ui::ViewPtr>(contentView->subviews())) old->removeFromSuperview();
    // Taken from the screen, not from the frame given to make; in a narrower frame the clipping
    // would cut the right-aligned values. On a 320-point screen a line is 300 wide and its value
    // runs from 200 to 290.
    const double width = ui::Screen::size().width - 20;
    for (int i = 0; i < 9; ++i) {
        auto line = std::make_shared<ui::View>(ui::Rect{0, 20.0 * i, width, 20});
        line->setBackgroundColor(i % 2 == 0 ? ui::Color::white() : UIColor::colorWithRedi(243, 250, 255));
        auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, 190, 20});
        title->setText(lines[i].first);
        title->setTextColor(UIColor::blue());
        title->setFont(UIFont::regular(12));
        line->addSubview(title);
        auto value = std::make_shared<ui::Label>(ui::Rect{200, 0, width - 210, 20});
        value->setText(lines[i].second);
        value->setTextColor(UIColor::blue());
        value->setFont(UIFont::regular(13));
        value->setTextAlignment(ui::TextAlignment::Right);
        line->addSubview(value);
        contentView->addSubview(line);
    }
    const std::string count = " " + plans::textOf(dict, "count") + "人";
    const std::string middle = "报价 均价";
    const std::string price = " " + plans::textOf(dict, "verPrice") + "元";
    ui::AttributedString text(count + middle + price);
    ui::TextAttributes first;
    first.foregroundColor = UIColor::colorWithHexString("1c89ce");
    first.font = ui::Font::named("Arial-ItalicMT", 14);
    // Ranges count UTF-16 units, not the bytes of the std::string. For " 3人" the length is 3,
    // though it takes 5 bytes; the middle adds 5, so the price range starts at 8.
    text.addAttributes(first, {0, ui::utf16Length(count)});
    ui::TextAttributes last;
    last.foregroundColor = UIColor::colorWithHexString("24C321");
    last.font = ui::Font::named("Arial-ItalicMT", 14);
    text.addAttributes(last, {ui::utf16Length(count + middle), ui::utf16Length(price)});
    priceLabel->setAttributedText(text);
    auto frame = priceLabel->frame();
    // With quotes the label starts at 210 - 20 = 190, 10 points below the last line.
    frame.y = viewForHeight(dict) - 20;
    priceLabel->setFrame(frame);
    priceLabel->setHidden(longValue(dict, "count") < 1);
}
