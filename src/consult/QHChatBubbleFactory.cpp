/*
 * Turns a chat message into a filled row and a matching row height. The factory classifies the
 * message by its fields, then either fills a reusable cell or calls the static height function of
 * the same kind. Filling goes through updateData, where the base places time line, avatar and
 * bubble, and the derived cells then fit their content and place the bubble again at its final
 * size. The height functions repeat that arithmetic without a cell, so a change to a margin, font
 * or width has to be made in both. Picture sizes are kept by address for the run and shared by the
 * height and the layout.
 */
#include "consult/QHChatBubbleFactory.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "consult/ConsultScreenParts.h"
#include "foundation/JsonData.h"
#include "foundation/TimeHelpers.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

using consult::screenWidth;

namespace {

constexpr double kAvatarSize = 40;
constexpr double kPlanTextWidth = 200;
constexpr double kCaptionHeight = 22;
constexpr double kClauseSpacing = 3;

// The widest a message text may be: on a 320-point screen 320 - 20 - 80 = 220.
double textWidth() { return screenWidth() - 20 - 2 * kAvatarSize; }

// A missing field reads as empty text, so callers need no case for it.
std::string text(const Json& message, const char* key) { return strValue(message, key).value_or(""); }

// A label of font 14 shrunk to `text` wrapped at `width`.
void fitText(ui::Label& label, const std::string& text, double width) {
    // The width is set again each time because sizeToFit shrinks it: a reused label would
    // otherwise wrap the next text at the width of the last one.
    auto frame = label.frame();
    frame.width = width;
    label.setFrame(frame);
    label.setText(text);
    label.sizeToFit();
}

// Measures with a throwaway label. Its font and unlimited line count have to match contentLabel's,
// or the row height would not fit the text shown.
double textHeight(const std::string& text, double width) {
    ui::Label scratch(ui::Rect{0, 0, width, 0});
    scratch.setFont(UIFont::regular(14));
    scratch.setNumberOfLines(0);
    fitText(scratch, text, width);
    return scratch.frame().height;
}

// Measured picture sizes and the addresses that could not be measured, for the run.
std::map<std::string, ui::Size>& sizes() {
    static std::map<std::string, ui::Size> known;
    return known;
}
std::set<std::string>& failures() {
    static std::set<std::string> failed;
    return failed;
}

}  // namespace

// ---- QHChatBubbleCell

QHChatBubbleCell::QHChatBubbleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{0, 10, width, 20});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setFont(UIFont::regular(10));
    timeLabel->setTextColor(ui::Color{0.6, 0.6, 0.6, 1});
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(timeLabel);

    avatar = std::make_shared<ui::ImageView>(ui::Rect{10, 30, kAvatarSize, kAvatarSize});
    avatar->setBackgroundColor(ui::Color::clear());
    avatar->setCornerRadius(kAvatarSize / 2);
    avatar->setClipsToBounds(true);
    contentView()->addSubview(avatar);

    auto picture = UIImage::stretchImage("common_bubble_other");
    bubble = std::make_shared<ui::ImageView>(picture);
    auto frame = bubble->frame();
    frame.x = 0;
    frame.y = avatar->frame().y + 10;
    bubble->setFrame(frame);
    bubble->setUserInteractionEnabled(true);
    contentView()->addSubview(bubble);
}

// "ra" decides first, and "qa" is read only when "ra" is below 1. In the first case the sender's
// "u_id" is compared with the current user's id; without a known user id the message goes to the
// left.
QHChatBubbleCell::Side QHChatBubbleCell::sideOf(const Json& message) {
    if (intValue(message, "ra") >= 1) {
        const auto& me = currentUser()->userid;
        return me && strValue(message, "u_id") == *me ? Side::Right : Side::Left;
    }
    switch (intValue(message, "qa")) {
        case 2: return Side::Right;
        case 1: return Side::Left;
        default: return Side::None;
    }
}

// The 30 is the lower edge of the time label (10 + 20). Layout and row heights both start from
// this value.
double QHChatBubbleCell::topOf(const Json& message) { return longValue(message, "create_date") > 0 ? 30 : 10; }

// Expects dict to be set already. Derived cells call this first and then correct the bubble, whose
// size here is only that of its background picture, or 40 x 30 without one.
void QHChatBubbleCell::updateData() {
    const int64_t time = longValue(dict, "create_date");
    timeLabel->setHidden(time < 1);
    timeLabel->setText(time < 1 ? std::string() : relativeTimeFromSeconds(double(time)));
    avatar->setImageWithURL(text(dict, "ue_avatar"), render::Image::named("common_default_person"));
    // Without a time line the avatar and the bubble move up into its place, as the row height
    // leaves it out.
    const double top = topOf(dict);
    auto face = avatar->frame();
    face.y = top;
    avatar->setFrame(face);
    auto frame = bubble->frame();
    frame.y = top + 10;
    bubble->setFrame(frame);
    const auto natural = bubble->image() ? bubble->image()->size() : ui::Size{40, 30};
    placeBubble(natural);
}

// Works out both x positions from the size, so it has to be called again whenever the width
// changes. On a 320-point screen with a bubble 120 wide, the right side puts the avatar at 270 and
// the bubble at 270 - 120 - 10 = 140; the left side puts them at 10 and 55. The y positions are
// left as updateData set them. The side is returned because the content's inset depends on it.
QHChatBubbleCell::Side QHChatBubbleCell::placeBubble(ui::Size size) {
    auto frame = bubble->frame();
    frame.width = size.width;
    frame.height = size.height;
    const Side side = sideOf(dict);
    auto face = avatar->frame();
    if (side == Side::Right) {
        face.x = screenWidth() - 10 - face.width;
        bubble->setImage(UIImage::stretchImage("common_bubble_me"));
        frame.x = face.x - frame.width - 10;
    } else if (side == Side::Left) {
        face.x = 10;
        bubble->setImage(UIImage::stretchImage("common_bubble_other"));
        frame.x = face.maxX() + 5;
    }
    avatar->setFrame(face);
    bubble->setFrame(frame);
    return side;
}

// ---- QHChatTextCell

QHChatTextCell::QHChatTextCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHChatBubbleCell(style, reuseIdentifier) {
    contentLabel = std::make_shared<ui::Label>(ui::Rect{15, 10, textWidth(), 0});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(UIFont::regular(14));
    contentLabel->setTextColor(ui::Color::black());
    contentLabel->setNumberOfLines(0);
    bubble->addSubview(contentLabel);
}

// The 30 is the bubble's 10-point offset below the top plus the 20 points it adds around the text.
// The minimum of 40 keeps room for the avatar beside a very short text. A text 17 high under a
// time line gives 30 + 47 = 77.
double QHChatTextCell::cellForHeight(const Json& message) {
    return topOf(message) + std::max(textHeight(text(message, "content"), textWidth()) + 30, 40.0);
}

void QHChatTextCell::updateData() {
    QHChatBubbleCell::updateData();
    fitText(*contentLabel, text(dict, "content"), textWidth());
    const auto label = contentLabel->frame();
    // The bubble is 20 wider than the text: on the right side that is split 10 and 10, on the left
    // 15 and 5.
    const Side side = placeBubble({label.width + 20, label.height + 20});
    contentLabel->setFrame({side == Side::Right ? 10.0 : 15.0, 10, label.width, label.height});
}

// ---- QHChatImageCell

QHChatImageCell::QHChatImageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHChatBubbleCell(style, reuseIdentifier) {
    imageView = std::make_shared<ui::ImageView>(ui::Rect{15, 10, 0, 0});
    imageView->setBackgroundColor(ui::Color::clear());
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    bubble->addSubview(imageView);
}

std::optional<ui::Size> QHChatImageCell::pictureSize(const std::string& url) {
    const auto found = sizes().find(url);
    if (found == sizes().end()) return std::nullopt;
    return found->second;
}

// An address that failed once is not tried again during the run, as nothing removes it from the
// failures.
bool QHChatImageCell::needsMeasuring(const std::string& url) {
    return !url.empty() && !sizes().count(url) && !failures().count(url);
}

// Starts a load whatever is already known about the address; asking needsMeasuring first is up to
// the caller. The address and `done` are captured by value because the answer may come after this
// call has returned.
net::CancelToken QHChatImageCell::measurePicture(const std::string& url, std::function<void(bool)> done) {
    return net::ImageLoader::shared().load(url, [url, done](const core::Result<net::Bytes>& bytes) {
        // The size stands in the picture's header: the pixels are decoded by the view that
        // shows them, off the main thread.
        const std::optional<ui::Size> size =
            bytes.ok() && bytes.value() ? render::Image::sizeFromData(*bytes.value()) : std::nullopt;
        // Both sides have to be above zero: viewSize divides by the width.
        const bool found = size && size->width > 0 && size->height > 0;
        if (found)
            sizes()[url] = *size;
        else
            failures().insert(url);
        // Called after the result is stored, so the handler can already lay out with the new size.
        if (done) done(found);
    });
}

// On a 320-point screen the width is 160: an unmeasured picture gets 160 x 160, one of 400 x 300
// gets 160 x 120, and one of 1 x 5000 is held to 160 x 480. The result for an address changes once
// it is measured, so a row height taken earlier no longer holds.
ui::Size QHChatImageCell::viewSize(const std::string& url) {
    const double width = screenWidth() * 0.5;
    const auto size = pictureSize(url);
    if (!size) return {width, width};
    // A header may declare a picture a pixel wide and thousands high: the bubble keeps to a
    // shape a screen can show, and the picture fills it, cut rather than stretched.
    constexpr double kMostRatio = 3;
    return {width, width * std::clamp(size->height / size->width, 1 / kMostRatio, kMostRatio)};
}

// The 30 is made up as for a text: 10 above the bubble and 20 around the picture.
double QHChatImageCell::cellForHeight(const Json& message) {
    return topOf(message) + viewSize(text(message, "imageUrl")).height + 30;
}

void QHChatImageCell::updateData() {
    QHChatBubbleCell::updateData();
    const std::string url = text(dict, "imageUrl");
    const auto size = viewSize(url);
    const Side side = placeBubble({size.width + 20, size.height + 20});
    // Sized first: the picture is decoded for the bubble it shows in. The app's picture tile
    // shows until the picture comes, and stays where it cannot be had.
    imageView->setFrame({side == Side::Right ? 10.0 : 15.0, 10, size.width, size.height});
    imageView->setImageWithURL(url, render::Image::named("common_default"));
}

// ---- QHChatPlanCell

QHChatPlanCell::QHChatPlanCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHChatTextCell(style, reuseIdentifier) {
    // The positions given in this constructor are provisional; updateData stacks the parts again
    // under each message's text.
    line = std::make_shared<ui::View>(ui::Rect{10, 0, kBubbleWidth - 20, 0.5});
    line->setBackgroundColor(ui::Color{1, 1, 1, 0.5});
    bubble->addSubview(line);

    iconImg = std::make_shared<ui::ImageView>(render::Image::named("toolBox_plan_plugin_icon"));
    auto icon = iconImg->frame();
    icon.x = 10;
    icon.y = 10;
    iconImg->setFrame(icon);
    iconImg->setBackgroundColor(ui::Color::clear());
    bubble->addSubview(iconImg);

    txtLabel = std::make_shared<ui::Label>(ui::Rect{icon.maxX() + 10, 10, 180, kCaptionHeight});
    txtLabel->setBackgroundColor(ui::Color::clear());
    txtLabel->setFont(UIFont::regular(12));
    txtLabel->setTextColor(UIColor::blue());
    txtLabel->setText("\"这是为您量身定制的计划书\"");
    bubble->addSubview(txtLabel);

    // Font 12 is also what cellForHeight passes when it measures the clauses.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{10, txtLabel->frame().maxY() + 10, kPlanTextWidth, 10});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setFont(UIFont::regular(12));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setNumberOfLines(0);
    bubble->addSubview(titleLabel);
}

// Replaces each ASCII comma, so "a,b" becomes two lines and "a,,b" keeps an empty line between
// them. Other separators stay in the text.
std::string QHChatPlanCell::clauseText(const std::string& clauses) {
    std::string lines = clauses;
    for (auto& c : lines)
        if (c == ',') c = '\n';
    return lines;
}

// Adds up to the bubble's lower edge as updateData sets it. For a text 34 high under a time line
// and no clauses: 30 + 64 + 20 + 22 = 136, while the bubble starts at 40 and is 34 + 62 = 96 high.
// Clauses add their fitted height + 20 on both sides of that sum.
double QHChatPlanCell::cellForHeight(const Json& message) {
    double height = topOf(message) + std::max(textHeight(text(message, "content"), kPlanTextWidth) + 30, 40.0) + 20 +
                    kCaptionHeight;
    const std::string clauses = text(message, "clauses");
    if (notEmpty(clauses))
        height += consult::fittedHeight(clauseText(clauses), 12, 0, kClauseSpacing, kPlanTextWidth) + 20;
    return height;
}

void QHChatPlanCell::updateData() {
    QHChatTextCell::updateData();
    // The text wraps inside the plan bubble, at the width its row height measures.
    fitText(*contentLabel, text(dict, "content"), kPlanTextWidth);
    const auto textFrame = contentLabel->frame();
    // Placed again for the fixed width of 240, since a right-hand bubble's x depends on it. The
    // height passed here is provisional and is replaced at the end.
    const Side side = placeBubble({kBubbleWidth, bubble->frame().height});
    contentLabel->setFrame({side == Side::Right ? 10.0 : 15.0, 10, textFrame.width, textFrame.height});

    // From here the parts are stacked downwards, each from the frame of the one before, so the
    // order matters. With a text 34 high the line is at 54, the caption at 64.5 and the clauses at
    // 96.5.
    line->setFrame({10, contentLabel->frame().maxY() + 10, kBubbleWidth - 20, 0.5});
    txtLabel->setFrame({txtLabel->frame().x, line->frame().maxY() + 10, 180, kCaptionHeight});
    auto icon = iconImg->frame();
    icon.y = txtLabel->frame().midY() - icon.height / 2;
    icon.x = 10;
    iconImg->setFrame(icon);
    // Only the x changes here: the caption moves to the right of the icon, whose own y was taken
    // from the caption just before.
    txtLabel->setFrame({icon.maxX() + 10, txtLabel->frame().y, 180, kCaptionHeight});

    const std::string clauses = text(dict, "clauses");
    const bool listed = notEmpty(clauses);
    // Hidden without clauses, so a reused row doesn't show the last plan's list, and listHeight
    // then stays 0.
    titleLabel->setHidden(!listed);
    double listHeight = 0;
    if (listed) {
        titleLabel->setFrame({10, txtLabel->frame().maxY() + 10, kPlanTextWidth, 0});
        consult::fitSpacedText(*titleLabel, clauseText(clauses), kClauseSpacing, kPlanTextWidth);
        listHeight = titleLabel->frame().height + 20;
    }
    auto frame = bubble->frame();
    // Text, caption and margins, plus the list when there is one. Only the height changes, so the
    // side set by placeBubble holds.
    frame.height = listHeight + textFrame.height + 20 + kCaptionHeight + 20;
    bubble->setFrame(frame);
}

// ---- QHChatBubbleFactory

QHChatBubbleFactory::Kind QHChatBubbleFactory::kindOf(const Json& message) {
    const bool content = notEmpty(strValue(message, "content"));
    if (content && notEmpty(strValue(message, "url"))) return Kind::Plan;
    if (content) return Kind::Text;
    if (notEmpty(strValue(message, "imageUrl"))) return Kind::Image;
    return Kind::None;
}

namespace {
// Takes a waiting cell of the right type or makes a new one. dict has to be assigned before
// updateData, which reads everything from it.
template <typename Cell>
ui::TableViewCellPtr fill(ui::TableView& table, const char* identifier, const Json& message) {
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<Cell>(ui::TableViewCellStyle::Default, identifier);
    cell->dict = message;
    cell->updateData();
    return cell;
}
}  // namespace

ui::TableViewCellPtr QHChatBubbleFactory::tableView(ui::TableView& table, const Json& message) {
    switch (kindOf(message)) {
        case Kind::Plan: return fill<QHChatPlanCell>(table, "QHChatPlanCell", message);
        case Kind::Text: return fill<QHChatTextCell>(table, "QHChatTextCell", message);
        case Kind::Image: return fill<QHChatImageCell>(table, "QHChatImageCell", message);
        case Kind::None: break;
    }
    // A message with nothing to show still needs a cell; its row height is 0.
    auto empty = table.dequeueReusableCell("QHChatEmptyCell");
    return empty ? empty : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "QHChatEmptyCell");
}

// Switches on the same kindOf as tableView, so height and cell agree. A plan gets 10 more points
// below its bubble than the other kinds.
double QHChatBubbleFactory::cellHeightWithMessageItem(const Json& message) {
    switch (kindOf(message)) {
        case Kind::Plan: return QHChatPlanCell::cellForHeight(message) + 10;
        case Kind::Text: return QHChatTextCell::cellForHeight(message);
        case Kind::Image: return QHChatImageCell::cellForHeight(message);
        case Kind::None: break;
    }
    return 0;
}
