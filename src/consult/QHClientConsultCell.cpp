/*
 * Turns a consultation record (JSON) into a table row and works out the row's height from the same
 * record without building any view. The constructor creates the subviews once with their fixed
 * places; updateData then stacks title, tag chips and quote strip downwards for the current
 * record. Measuring and drawing run separately, so font size, spacing, margins and show-or-hide
 * rules have to agree in heightFor and updateData, or the card no longer fits its row. Chip places
 * come from static functions that both sides call. An inset of 0 or 20 sets the plain row apart
 * from the bordered one.
 */
#include "consult/QHClientConsultCell.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "foundation/TimeHelpers.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

using consult::screenWidth;

namespace {

// Used both by heightFor, which measures the title, and by titleText, which builds the drawn one;
// two different values would make the row height wrong for a title of several lines.
constexpr double kTitleSpacing = 3;
const char* const kChipColours[] = {"24C321", "EB8610", "209AC1"};

// The level runs from 0 (black) to 1 (white), so a shade given out of 255 has to be divided first,
// as in 50.0 / 255.
ui::Color grey(double level) { return ui::Color{level, level, level, 1}; }

// Keeps empty parts: "a,,b" gives "a", "" and "b", a separator at the end adds a last empty part,
// and an empty text gives one empty part. Callers that want none of these have to drop them, as
// tagsOf does.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

// ---- QHTagLayoutView

QHTagLayoutView::QHTagLayoutView(const ui::Rect& frame) : ui::View(frame) {}

// Measuring and drawing both start here through layout, so an empty text is left out of the height
// as well as out of the view.
std::vector<OTagEntity> QHTagLayoutView::entities(const std::vector<std::string>& tags) {
    std::vector<OTagEntity> made;
    for (const auto& text : tags) {
        if (text.empty()) continue;
        OTagEntity tag;
        tag.tagName = text;
        tag.font = UIFont::regular(14);
        made.push_back(tag);
    }
    return made;
}

std::vector<OTagEntity> QHTagLayoutView::caculteLayout(std::vector<OTagEntity>& tags, double y, double width) {
    std::vector<OTagEntity> row;
    if (tags.empty()) return row;
    const size_t considered = std::min<size_t>(tags.size(), 5);
    // A view without a width (the one heights are measured with) lays out for the screen.
    const double limit = width > 0 ? width : screenWidth();
    // The x where the next chip would start, 10 past the right edge of the last one. A chip is
    // drawn 20 narrower than its bestWidth: with best widths 60 and 80 the first box runs from 10
    // to 50, running becomes 60, the second box runs from 60 to 120 and running becomes 60 + 80 -
    // 10 = 130.
    double running = 0;
    for (size_t i = 0; i < considered; ++i) {
        OTagEntity tag = tags[i];
        const double best = tag.bestWidth();
        // The first tag is placed whatever its width, even when it is wider than the view. The
        // loop in layout depends on this: it ends because each call takes at least one tag away.
        if (i == 0) {
            tag.x = 10;
            running = best;
        } else if (running + best < limit) {
            tag.x = running;
            running += best - 10;
        } else {
            // The first tag that does not fit ends the row, even when a later one would.
            break;
        }
        tag.y = y;
        row.push_back(tag);
    }
    // The row is an unbroken run from the front of tags, since the loop stops at the first misfit
    // instead of skipping it. Erasing that many from the front therefore removes exactly the
    // placed ones.
    tags.erase(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(row.size()));
    return row;
}

std::vector<OTagEntity> QHTagLayoutView::layout(const std::vector<std::string>& texts, double width) {
    auto working = entities(texts);
    std::vector<OTagEntity> placed;
    for (double y = 0; !working.empty(); y += kRowPitch) {
        auto row = caculteLayout(working, y, width);
        placed.insert(placed.end(), row.begin(), row.end());
    }
    return placed;
}

// Each row counts 40, its 30 point chips and 10 below them: with two rows the last y is 40, so the
// height is 40 + 30 + 10 = 80.
double QHTagLayoutView::viewForHeight(const std::vector<std::string>& tags, double width) {
    const auto placed = layout(tags, width);
    return placed.empty() ? kRowPitch : placed.back().y + kChipHeight + 10;
}

void QHTagLayoutView::updateDataByArray(const std::vector<std::string>& tags) {
    const auto shown = subviews();  // a copy: removing changes the list
    for (const auto& chip : shown) chip->removeFromSuperview();
    const auto placed = layout(tags, bounds().width);
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& tag = placed[i];
        // Takes off the same 20 that caculteLayout reckons with; another amount here would change
        // the gap of 10 between neighbouring chips.
        auto chip = std::make_shared<ui::Label>(ui::Rect{tag.x, tag.y, tag.bestWidth() - 20, kChipHeight});
        chip->setBackgroundColor(ui::Color::clear());
        chip->setText(tag.tagName);
        chip->setFont(tag.font);
        chip->setTextAlignment(ui::TextAlignment::Center);
        chip->setUserInteractionEnabled(true);
        // The index runs on across rows, so the fourth chip has the first colour again wherever it
        // stands.
        const auto colour = UIColor::colorWithHexString(kChipColours[i % 3]);
        chip->setTextColor(colour);
        chip->setBorderColor(colour);
        chip->setBorderWidth(0.5);
        chip->setCornerRadius(4);
        chip->setClipsToBounds(true);
        addSubview(chip);
    }
    // Position and width stay as they are. The height is worked out for the same width as the
    // chips above, and updateData reads it back to place what follows.
    auto frame = this->frame();
    frame.height = viewForHeight(tags, bounds().width);
    setFrame(frame);
}

// ---- QHOfferAveragePriceView

std::shared_ptr<QHOfferAveragePriceView> QHOfferAveragePriceView::make(const ui::Rect& frame) {
    // The constructor builds the image and the label but does not attach them; that happens here,
    // once a shared_ptr owns the view. A view constructed directly would show neither.
    auto view = std::make_shared<QHOfferAveragePriceView>(Passkey{}, frame);
    view->addSubview(view->carImage);
    view->addSubview(view->priceLabel);
    return view;
}

QHOfferAveragePriceView::QHOfferAveragePriceView(Passkey, const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(UIColor::colorWithRedi(240, 240, 240));
    carImage = std::make_shared<ui::ImageView>(render::Image::named("toolBox_car"));
    carImage->setBackgroundColor(ui::Color::clear());
    auto car = carImage->frame();
    car.x = 30;
    car.y = (frame.height - car.height) / 2;
    carImage->setFrame(car);

    // The label fills the space from the car to 30 points before the right edge, matching the 30
    // points left of the car.
    priceLabel = std::make_shared<ui::Label>(ui::Rect{car.maxX(), 0, frame.width - car.maxX() - 30, 30});
    priceLabel->setBackgroundColor(ui::Color::clear());
    priceLabel->setTextAlignment(ui::TextAlignment::Center);
    priceLabel->setTextColor(ui::Color::black());
    priceLabel->setFont(UIFont::regular(14));
}

// The ranges count UTF-16 units, not bytes. The lead text takes 5 and the text between the figures
// 3, so the price starts at 5 + 3 + the length of the count part. For count "3" that part is 3
// units long (space, digit, unit sign) and the price part starts at 11. Rewording either fixed
// text means changing the 5 and the 8.
ui::AttributedString QHOfferAveragePriceView::priceText(const std::string& count, const std::string& price) {
    const std::string a = " " + count + "次";
    const std::string b = " " + price + "元";
    ui::AttributedString text("已获得报价" + a + ",均价" + b);
    ui::TextAttributes figures;
    figures.foregroundColor = UIColor::colorWithHexString("1c89ce");
    figures.font = ui::Font::named("Arial-ItalicMT", 14);
    const size_t aLength = ui::utf16Length(a);
    text.addAttributes(figures, {5, aLength});
    text.addAttributes(figures, {8 + aLength, ui::utf16Length(b)});
    return text;
}

void QHOfferAveragePriceView::updateDataCount(const std::string& count, const std::string& price) {
    priceLabel->setAttributedText(priceText(count, price));
}

// ---- QHClientConsultCell

QHClientConsultCell::QHClientConsultCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHClientConsultCell(style, reuseIdentifier, 0) {}

// Places that depend on the record (heights, the reply button's width, the y of chips and strip)
// are only provisional here, so a new cell needs updateData before it is shown. The plain card
// starts 5 points down to leave a gap between rows; the bordered one starts at 0.
QHClientConsultCell::QHClientConsultCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, double inset)
    : ui::TableViewCell(style, reuseIdentifier), inset_(inset) {
    const double width = screenWidth();
    setBackgroundColor(ui::Color::clear());
    const bool bordered = inset > 0;
    bgView = std::make_shared<ui::View>(ui::Rect{0, bordered ? 0.0 : 5.0, width - inset, 0});
    bgView->setBackgroundColor(ui::Color::white());
    if (bordered) {
        bgView->setBorderWidth(0.5);
        bgView->setBorderColor(UIColor::colorWithRedi(228, 229, 230));
    }
    contentView()->addSubview(bgView);

    avatarBtn = std::make_shared<ui::Button>(ui::Rect{10, 10, 50, 50});
    avatarBtn->setBackgroundColor(ui::Color::clear());
    avatarBtn->setCornerRadius(25);
    avatarBtn->setClipsToBounds(true);
    bgView->addSubview(avatarBtn);

    replyBtn = std::make_shared<ui::Button>(ui::Rect{width - inset - 10 - 70, 30, 70, 25});
    replyBtn->setBackgroundColor(ui::Color::clear());
    replyBtn->titleLabel()->setFont(UIFont::regular(12));
    replyBtn->setTitleColor(grey(0.6));
    replyBtn->setCornerRadius(4);
    replyBtn->setBorderColor(grey(0.6));
    replyBtn->setBorderWidth(0.5);
    bgView->addSubview(replyBtn);

    nameLabel = std::make_shared<ui::Label>(ui::Rect{avatarBtn->frame().maxX() + 15, avatarBtn->frame().y + 5,
                                                     width - 20 - inset, 20});
    nameLabel->setBackgroundColor(ui::Color::clear());
    nameLabel->setTextColor(grey(50.0 / 255));
    nameLabel->setFont(UIFont::regular(15));
    consult::fitLineHeight(*nameLabel);
    bgView->addSubview(nameLabel);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{nameLabel->frame().x, 15 + 20 + 5, 0, 15});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setTextColor(grey(0.6));
    timeLabel->setFont(UIFont::regular(12));
    consult::fitLineHeight(*timeLabel);
    bgView->addSubview(timeLabel);

    locationImg = std::make_shared<ui::ImageView>(render::Image::named("home_location"));
    locationImg->setBackgroundColor(ui::Color::clear());
    auto pin = locationImg->frame();
    pin.x = 0;
    pin.y = 15 + 20 + 6;
    locationImg->setFrame(pin);
    bgView->addSubview(locationImg);

    locationLabel = std::make_shared<ui::Label>(ui::Rect{0, 15 + 20 + 5, 0, 15});
    locationLabel->setBackgroundColor(ui::Color::clear());
    locationLabel->setTextColor(grey(0.6));
    locationLabel->setFont(UIFont::regular(12));
    consult::fitLineHeight(*locationLabel);
    bgView->addSubview(locationLabel);

    contentLabel = std::make_shared<ui::Label>(ui::Rect{10, avatarBtn->frame().maxY() + 10, width - 20 - inset, 0});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setTextColor(grey(0.2));
    contentLabel->setFont(UIFont::regular(14));
    contentLabel->setNumberOfLines(0);
    bgView->addSubview(contentLabel);

    // The width matters beyond drawing: updateDataByArray packs the chips by it, and heightFor
    // measures them with the same width - inset. If the two differ, rows may break at other tags
    // than the height allows for.
    tagView = std::make_shared<QHTagLayoutView>(ui::Rect{0, 0, width - inset, 0});
    bgView->addSubview(tagView);

    priceView = QHOfferAveragePriceView::make({10, 0, width - 20 - inset, QHOfferAveragePriceView::viewForHeight()});
    bgView->addSubview(priceView);
}

std::vector<std::string> QHClientConsultCell::tagsOf(const Json& record) {
    std::vector<std::string> tags;
    for (auto& text : split(strValue(record, "keyLabel").value_or(""), ','))
        if (!text.empty()) tags.push_back(text);
    return tags;
}

// The search is by exact bytes, so letter case counts. After a match it goes on behind the whole
// keyword: "aa" is marked once in "aaa".
ui::AttributedString QHClientConsultCell::titleText(const std::string& title, const std::string& keyword) {
    auto text = consult::spacedText(title, kTitleSpacing);
    // An empty keyword has to leave here, because find would match it at the same position again
    // and again and the loop below would not end.
    if (!notEmpty(keyword)) return text;
    ui::TextAttributes red;
    red.foregroundColor = ui::Color{1, 0, 0, 1};
    const size_t keywordLength = ui::utf16Length(keyword);
    // find gives byte offsets while the attributes need UTF-16 ones, so the text before the match
    // is measured. In a UTF-8 title "买车买" the second "买" is at byte 6 but at unit 2.
    for (size_t at = title.find(keyword); at != std::string::npos; at = title.find(keyword, at + keyword.size()))
        text.addAttributes(red, {ui::utf16Length(title.substr(0, at)), keywordLength});
    return text;
}

double QHClientConsultCell::cellForHeight(const Json& record) { return heightFor(record, 0); }

// Has to mirror updateData without a view: size 14 and kTitleSpacing are those of contentLabel,
// and chips and strip count under the same conditions that show them there. Example for the plain
// row: a title 20 high, two chip rows and a count of 2 give 20 + 100 + 80 + 30 = 230.
double QHClientConsultCell::heightFor(const Json& record, double inset) {
    const double width = screenWidth();
    const double title = consult::fittedHeight(strValue(record, "q_title").value_or(""), 14, 0, kTitleSpacing,
                                               width - 20 - inset);
    const auto tags = tagsOf(record);
    // With no tags the chips are hidden and take no room, whereas viewForHeight would still answer
    // 40.
    const double chips = tags.empty() ? 0 : QHTagLayoutView::viewForHeight(tags, width - inset);
    const double quotes = intValue(record, "count") >= 1 ? QHOfferAveragePriceView::viewForHeight() : 0;
    return title + (inset > 0 ? 90 : 100) + chips + quotes;
}

void QHClientConsultCell::updateData() {
    const double width = screenWidth();
    avatarBtn->setImageWithURL(strValue(dictionary, "u_avatar").value_or(""),
                               render::Image::named("common_default_person"));
    nameLabel->setText(strValue(dictionary, "u_nick").value_or(""));

    consult::placeTimeAndPlace(*timeLabel, relativeTimeFromDateString(strValue(dictionary, "q_last_answer_date")),
                               *locationImg, *locationLabel, strValue(dictionary, "city").value_or(""));

    // Starts again from the full text width, so that the title wraps where heightFor assumes it
    // does. Of the fitted size only the height is kept; the width is put back afterwards.
    contentLabel->setFrame({10, avatarBtn->frame().maxY() + 10, width - 20 - inset_, 0});
    contentLabel->setAttributedText(titleText(strValue(dictionary, "q_title").value_or(""), keyword));
    contentLabel->sizeToFit();
    auto title = contentLabel->frame();
    title.width = width - 20 - inset_;
    contentLabel->setFrame(title);

    replyBtn->setTitle(strValue(dictionary, "q_answer_count").value_or("") + "回复");
    replyBtn->sizeToFit();
    // The button grows to the left: its right edge stays 10 from the card's edge whatever the
    // title. On a 375 wide screen without inset, a fitted width of 40 becomes 50 and x becomes
    // 315.
    auto reply = replyBtn->frame();
    reply.width += 10;
    reply.height = 25;
    reply.x = width - inset_ - 10 - reply.width;
    reply.y = 30;
    replyBtn->setFrame(reply);

    const auto tags = tagsOf(dictionary);
    tagView->setHidden(tags.empty());
    // Running y of the next block. With a title 20 high that starts at 70, the chips begin at 100,
    // and two rows of them put the strip at 180.
    double below = title.maxY() + 10;
    if (!tags.empty()) {
        // Only y is set here; updateDataByArray then changes the height, which is why it is added
        // to below after that call. Without tags the call is skipped, and a reused cell keeps its
        // earlier chips, hidden.
        auto chips = tagView->frame();
        chips.y = below;
        tagView->setFrame(chips);
        tagView->updateDataByArray(tags);
        below += tagView->frame().height;
    }
    // Read as a number to decide and again as text to show. The limit of 1 has to match heightFor,
    // which reserves the strip's 30 points by it.
    const int64_t count = intValue(dictionary, "count");
    priceView->setHidden(count < 1);
    if (count >= 1) {
        auto strip = priceView->frame();
        strip.y = below;
        priceView->setFrame(strip);
        priceView->updateDataCount(strValue(dictionary, "count").value_or(""), strValue(dictionary, "verPrice").value_or(""));
    }

    auto card = bgView->frame();
    // The plain row is 10 higher than its card, 5 above and 5 below; the bordered card fills its
    // row. In the example of 230 the card is 220 high, and the strip ending at 210 leaves 10 below
    // it.
    card.height = heightFor(dictionary, inset_) - (inset_ > 0 ? 0 : 10);
    bgView->setFrame(card);
}

// ---- QHClientConsultSearchCell

QHClientConsultSearchCell::QHClientConsultSearchCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHClientConsultCell(style, reuseIdentifier, 20) {}
