/*
 * Builds three table rows from JSON records or a fixed list: a self-scrolling banner, a strip of
 * training pictures and a timeline entry. Constructors create the lasting views, and the update
 * methods fill them and may run again when a row is reused. For the timeline entry, dict has to be
 * set before updateDataAtIndexPath, and the static cellForHeight repeats the arithmetic of that
 * method so that the table's row and the drawn bubble agree. Taps on the training strip leave
 * through a weak delegate as an address.
 */
#include "shell/QHHomeCells.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "foundation/AutoAdPageScrollView.h"
#include "foundation/JsonData.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"

// ---- QHAdCell

Json QHAdCell::invitationRecord() {
    // The addresses come from the settings on each call. The path is appended without a separator,
    // so the base address has to end with one.
    auto& settings = core::Settings::shared();
    return {{"id", "33"},
            {"type", "0"},
            {"name", "红包大放送"},
            {"weburl", settings.string("api.mainBase") + "invite/0"},
            {"imgurl", settings.string("home.invitationPicture")}};
}

// Creates the banner once, with a 10-point margin on either side; updateData later only exchanges
// the pictures in it.
QHAdCell::QHAdCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    setBackgroundColor(ui::Color::clear());
    // No delegate: a tap on the banner does nothing.
    adView_ = AutoAdPageScrollView::make(ui::Rect{10, 0, width - 20, cellForHeight()}, 0);
    adView_->autoScrollDelayTime = 3;
    adView_->setClipsToBounds(true);
    adView_->shouldAutoShow(true);
    contentView()->addSubview(adView_);
}

void QHAdCell::updateData(const Json& list) {
    // Anything other than an array, null included, is treated as an empty list and so ends in the
    // invitation.
    Json records = list.is_array() ? list : Json::array();
    if (records.empty()) records = Json::array({invitationRecord(), invitationRecord()});
    const double width = ui::Screen::size().width - 20;
    std::vector<ui::ViewPtr> views;
    for (const auto& record : records) {
        // The width repeats the banner's own, screen width less 20, so that a picture fills it
        // from side to side.
        auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, 75});
        image->setImageWithURL(strValue(record, "imgurl").value_or(""));
        views.push_back(image);
    }
    adView_->setViewsArray(views);
}

// ---- QHEliteCell

const std::vector<std::string>& QHEliteCell::trainingIds() {
    // Each id serves twice, as part of a picture's file name and as the button's tag. It has to be
    // a decimal number, since std::stoll throws on text it cannot convert.
    static const std::vector<std::string> ids = {"187", "190", "186", "189", "185", "184", "188"};
    return ids;
}

QHEliteCell::QHEliteCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, cellForHeight()});
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{10, 0, width - 20, 100});
    scrollView->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(scrollView);
}

// Rebuilds the strip from scratch, so calling it again on a reused row does not pile up buttons.
void QHEliteCell::updateData() {
    const auto shown = scrollView->subviews();  // a copy: removing changes the list
    // Only the buttons go; other subviews the scroll view may hold are left in place.
    for (const auto& view : shown)
        if (view->className() == std::string("UIButton")) view->removeFromSuperview();
    const auto& ids = trainingIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        // A picture is 70 wide with a gap of 10, hence the step of 80: the third one starts at
        // 160.
        auto button = std::make_shared<ui::Button>(ui::Rect{static_cast<double>(i) * 80, 0, 70, 100});
        button->setBackgroundColor(ui::Color::clear());
        button->setImage(render::Image::named("home_book_" + ids[i] + ".jpg"));
        const int64_t tag = std::stoll(ids[i]);
        button->setTag(tag);
        button->addTarget([this, tag](ui::Control&) { buttonClick(tag); }, ui::TouchUpInside);
        scrollView->addSubview(button);
    }
    // Seven pictures and six gaps make 550, and the last button runs from 480 to 550. The seven is
    // written out here, so a longer id list needs a new width.
    scrollView->setContentSize({7 * 70 + 6 * 10, 100});
}

void QHEliteCell::buttonClick(int64_t tag) {
    // Tag 187 gives an address ending in "texunlist?ac_id=187".
    const std::string url = core::Settings::shared().string("api.mainBase") + "texunlist?ac_id=" + std::to_string(tag);
    if (auto owner = delegate.lock()) owner->didSelectTeXunByURL(url);
}

// ---- QHWhatHappenCell

namespace {

// Used both for measuring and for drawing the name line; if the two differed, the text would no
// longer fit the height worked out for it.
constexpr double kLineSpacing = 3;

// Has to equal the width of the labels in the bubble: the bubble is the screen width less 70, and
// its labels take 20 less. On a 375-point screen that is 285.
double textWidth() { return ui::Screen::size().width - 90; }

// Type 1 is a share; every other value reads as a reply.
std::string verbOf(const Json& record) { return intValue(record, "type") == 1 ? "分享" : "回复"; }

std::string userName(const Json& record) {
    return strValue(dictionaryValue(record, "userinfo"), "username").value_or("");
}

double measuredHeight(const std::string& text, const ui::Font& font, double lineSpacing) {
    render::TextOptions options;
    options.maxWidth = textWidth();
    // Zero lifts the line limit, so the whole wrapped text is measured.
    options.numberOfLines = 0;
    options.lineSpacing = lineSpacing;
    return render::measureText(text, font, options).height;
}

}  // namespace

std::string QHWhatHappenCell::nameContentText(const Json& record) {
    return userName(record) + " : " + strValue(record, "content").value_or("");
}

std::string QHWhatHappenCell::shareText(const Json& record) {
    return strValue(record, "t").value_or("") + verbOf(record) + " “" + strValue(record, "title").value_or("") + "”";
}

// Allows 10 points above the bubble, 10 between the texts and 10 below them. Texts of 16 and 13
// points give a row of 59, and the bubble of 49 drawn from y 10 ends exactly there.
double QHWhatHappenCell::cellForHeight(const Json& record) {
    return measuredHeight(nameContentText(record), UIFont::regular(13), kLineSpacing) + 20 +
           measuredHeight(shareText(record), UIFont::regular(11), 0) + 10;
}

QHWhatHappenCell::QHWhatHappenCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, 60});
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 30, 30});
    avatarImg->setCornerRadius(15);
    avatarImg->setClipsToBounds(true);
    contentView()->addSubview(avatarImg);

    auto point = render::Image::named("home_bluePoint");
    bluePointImg = std::make_shared<ui::ImageView>(point);
    auto pointFrame = bluePointImg->frame();
    // Puts the point 5 points right of the avatar and level with its middle, whatever the size of
    // the picture.
    pointFrame.x = avatarImg->frame().maxX() + 5;
    pointFrame.y = avatarImg->frame().y + (avatarImg->frame().height - pointFrame.height) / 2;
    bluePointImg->setFrame(pointFrame);

    // Runs through the middle of the point. The height stays 0 until updateDataAtIndexPath knows
    // the row's height.
    vLine = std::make_shared<ui::View>(ui::Rect{pointFrame.x + pointFrame.width / 2 - 0.5, 0, 1, 0});
    vLine->setBackgroundColor(UIColor::colorWithRedi(211, 211, 211));
    contentView()->addSubview(vLine);
    // Added after the line so that the point covers it.
    contentView()->addSubview(bluePointImg);

    const double bubbleX = avatarImg->frame().maxX() + 20;
    // The avatar ends at 40, so the bubble starts at 60 and stops 10 points short of the right
    // edge.
    bubbleImg = std::make_shared<ui::ImageView>(ui::Rect{bubbleX, 10, width - avatarImg->frame().maxX() - 30, 40});
    bubbleImg->setImage(UIImage::stretchImage("home_bubble"));
    contentView()->addSubview(bubbleImg);

    nameContentLabel = std::make_shared<ui::Label>(ui::Rect{10, 10, bubbleImg->frame().width - 20, 0});
    nameContentLabel->setFont(UIFont::regular(13));
    nameContentLabel->setNumberOfLines(0);
    bubbleImg->addSubview(nameContentLabel);

    shareLabel = std::make_shared<ui::Label>(ui::Rect{10, 0, bubbleImg->frame().width - 20, 0});
    shareLabel->setFont(UIFont::regular(11));
    shareLabel->setTextColor(UIColor::colorWithRedi(160, 160, 160));
    shareLabel->setNumberOfLines(0);
    bubbleImg->addSubview(shareLabel);
}

// Draws dict into the existing views. The row number matters only for the vertical line.
void QHWhatHappenCell::updateDataAtIndexPath(const ui::IndexPath& indexPath) {
    const double rowHeight = cellForHeight(dict);
    auto cellFrame = frame();
    cellFrame.height = rowHeight;
    setFrame(cellFrame);

    auto lineFrame = vLine->frame();
    // The first row starts its line at the point, overlapping it by one point so no gap shows.
    // Later rows run the line over their full height, which joins it to the row above.
    if (indexPath.row == 0) {
        lineFrame.y = bluePointImg->frame().maxY() - 1;
        lineFrame.height = rowHeight - lineFrame.y;
    } else {
        lineFrame.y = 0;
        lineFrame.height = rowHeight;
    }
    vLine->setFrame(lineFrame);

    avatarImg->setImageWithURL(strValue(dictionaryValue(dict, "userinfo"), "avatar").value_or(""),
                               render::Image::named("common_default_person"));

    // The user's name stands out in blue; both lines keep 3 points between them.
    const std::string text = nameContentText(dict);
    ui::AttributedString attributed(text, ui::TextAttributes{.lineSpacing = kLineSpacing});
    ui::TextAttributes nameLook;
    nameLook.foregroundColor = UIColor::colorWithRedi(41, 144, 198);
    // Ranges count UTF-16 units, not bytes: a name of two common Chinese characters is 2 units but
    // 6 bytes in UTF-8. The text begins with the name, so the range starts at 0.
    attributed.addAttributes(nameLook, {0, core::utf16Length(userName(dict))});
    nameContentLabel->setAttributedText(attributed);
    const double width = bubbleImg->frame().width - 20;
    const double nameHeight = measuredHeight(text, UIFont::regular(13), kLineSpacing);
    nameContentLabel->setFrame({10, 10, width, nameHeight});

    shareLabel->setText(shareText(dict));
    const double shareHeight = measuredHeight(shareLabel->text(), UIFont::regular(11), 0);

    auto bubble = bubbleImg->frame();
    bubble.height = nameHeight + 10 + shareHeight + 10;
    bubbleImg->setFrame(bubble);
    // Placed from the bottom up. With texts of 16 and 13 points the bubble is 49 high and this
    // line starts at 31, 5 points below the name text.
    shareLabel->setFrame({10, bubble.height - 5 - shareHeight, width, shareHeight});
}
