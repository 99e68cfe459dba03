/*
 * Lays out one post as a white card with avatar, name, time and place, marks, tag, text and reply
 * count. The constructor creates the views at their fixed positions, and updateData fills them
 * from dict, which must be set beforehand, and places whatever depends on the text. cellForHeight
 * predicts the row height from a record without a row, so its numbers must change together with
 * the layout. Subclasses can extend updateData and build on the fitted contentLabel.
 */
#include "consult/QHPeersOnlineCell.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "foundation/RegionList.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

using consult::screenWidth;

namespace {

// Shared by cellForHeight and updateData, so that the predicted and the drawn text heights agree.
constexpr double kTextSpacing = 3;
constexpr double kTextTop = 75;

ui::Color grey153() { return UIColor::colorWithRedi(153, 153, 153); }

// The bundle's city list, read once.
const Json& cityList() {
    // Read at the first lookup and kept until the program ends, so the returned reference stays
    // valid.
    static const Json list = RegionListViewController::readRegionList("city");
    return list;
}

}  // namespace

QHPeersOnlineCell::QHPeersOnlineCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = screenWidth();
    setBackgroundColor(ui::Color::clear());
    // Begins 5 points down, which leaves a gap between cards; the height stays 0 until updateData
    // knows the text.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 5, width, 0});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    avatarBtn = std::make_shared<ui::Button>(ui::Rect{10, 10, 55, 55});
    // Half of 55, which together with the clipping makes the picture round.
    avatarBtn->setCornerRadius(27.5);
    avatarBtn->setClipsToBounds(true);
    avatarBtn->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(avatarBtn);

    onLineBtn = std::make_shared<ui::Button>(ui::Rect{width - 80, 10, 70, 25});
    onLineBtn->setBackgroundColor(ui::Color::white());
    onLineBtn->setCornerRadius(4);
    onLineBtn->setBorderWidth(1);
    onLineBtn->titleLabel()->setFont(UIFont::regular(13));
    bgView->addSubview(onLineBtn);

    // Ends at width - 90, 10 points short of where the tag button initially starts.
    nameLabel = std::make_shared<ui::Label>(ui::Rect{80, 10, width - 170, 20});
    nameLabel->setBackgroundColor(ui::Color::clear());
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextColor(UIColor::colorWithRedi(50, 50, 50));
    consult::fitLineHeight(*nameLabel);
    bgView->addSubview(nameLabel);

    // Has no width yet; updateData gives both small labels and the pin to placeTimeAndPlace.
    timeLabel = std::make_shared<ui::Label>(ui::Rect{80, 35, 0, 15});
    timeLabel->setBackgroundColor(ui::Color::clear());
    timeLabel->setFont(UIFont::regular(12));
    timeLabel->setTextColor(grey153());
    consult::fitLineHeight(*timeLabel);
    bgView->addSubview(timeLabel);

    locationImg = std::make_shared<ui::ImageView>(render::Image::named("home_location"));
    auto pin = locationImg->frame();
    pin.y = 36;
    locationImg->setFrame(pin);
    bgView->addSubview(locationImg);

    locationLabel = std::make_shared<ui::Label>(ui::Rect{0, 35, 0, 15});
    locationLabel->setBackgroundColor(ui::Color::clear());
    locationLabel->setFont(UIFont::regular(12));
    locationLabel->setTextColor(grey153());
    consult::fitLineHeight(*locationLabel);
    bgView->addSubview(locationLabel);

    iconView = QHMineIconView::make({80, 50, 200, 20});
    bgView->addSubview(iconView);

    contentLabel = std::make_shared<ui::Label>(ui::Rect{10, kTextTop, width - 20, 0});
    contentLabel->setBackgroundColor(ui::Color::clear());
    contentLabel->setFont(UIFont::regular(14));
    contentLabel->setTextColor(UIColor::colorWithRedi(51, 51, 51));
    contentLabel->setNumberOfLines(0);
    bgView->addSubview(contentLabel);

    replyBtn = std::make_shared<ui::Button>(ui::Rect{10, 0, 0, 20});
    replyBtn->titleLabel()->setFont(UIFont::regular(12));
    replyBtn->setTitleColor(grey153());
    replyBtn->setCornerRadius(4);
    replyBtn->setBorderWidth(0.5);
    replyBtn->setBorderColor(grey153());
    replyBtn->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(replyBtn);
}

// No value means there is no tag, and updateData then hides the button. The whole string is
// compared, so a tag that is not listed here gets the last colour.
std::optional<std::string> QHPeersOnlineCell::tagColourHex(const std::optional<std::string>& tags) {
    if (!notEmpty(tags)) return std::nullopt;
    if (*tags == "Tallyo官方发布") return "209AC1";
    if (*tags == "转让保单" || *tags == "人才招聘") return "FF4081";
    return "EB8610";
}

// Province 0 stands for the whole country whatever the city code is. A city that is not found
// under its province gives an empty text.
std::string QHPeersOnlineCell::locationText(int64_t provinceCode, int64_t cityCode) {
    if (provinceCode == 0) return "全国";
    const Json cities = arrayValue(cityList(), std::to_string(provinceCode));
    for (const auto& entry : cities) {
        const auto [name, code] = RegionListViewController::splitEntry(entry);
        // Entries without a code are skipped before the codes are compared as numbers.
        if (!code.empty() && json_convert::leadingInt64(code) == cityCode) return name;
    }
    return "";
}

// The 125 is made of the card's top 5, the text's top 75, a gap of 10, the reply button's 20, 10
// below it and 5 left under the card. A text 40 high gives a row of 165. Font size 14 and the
// width less 20 must match contentLabel.
double QHPeersOnlineCell::cellForHeight(const Json& post) {
    return consult::fittedHeight(strValue(post, "ri_content").value_or(""), 14, 0, kTextSpacing, screenWidth() - 20) +
           125;
}

void QHPeersOnlineCell::updateData() {
    const double width = screenWidth();
    avatarBtn->setImageWithURL(strValue(dict, "avatar").value_or(""), render::Image::named("common_default_person"));
    nameLabel->setText(strValue(dict, "name").value_or(""));

    consult::placeTimeAndPlace(*timeLabel, strValue(dict, "ri_create_time").value_or(""), *locationImg, *locationLabel,
                               locationText(longValue(dict, "prncode"), longValue(dict, "citycode")));

    const Json marks = arrayValue(dict, "agent_mark");
    iconView->setIconArray(marks.is_array() ? marks : Json::array());
    // Also hides the icons of an earlier post when a reused row gets one without marks.
    iconView->setHidden(!marks.is_array() || marks.empty());

    const auto tags = strValue(dict, "ri_tags");
    const auto colour = tagColourHex(tags);
    onLineBtn->setHidden(!colour);
    if (colour) {
        const auto tint = UIColor::colorWithHexString(*colour);
        onLineBtn->setBorderColor(tint);
        onLineBtn->setTitleColor(tint);
        onLineBtn->setTitle(*tags);
        // Measured only after the title is set. The button then gets 10 points of extra width and
        // is placed back from the right edge: fitted to 52 on a 320-wide screen it becomes 62 wide
        // at x 248.
        onLineBtn->sizeToFit();
        auto tag = onLineBtn->frame();
        tag.width += 10;
        tag.height = 25;
        tag.x = width - 10 - tag.width;
        tag.y = 10;
        onLineBtn->setFrame(tag);
    }

    // Restores the full width and drops the old height, since a reused row still has the frame of
    // its last text.
    contentLabel->setFrame({10, kTextTop, width - 20, 0});
    consult::fitSpacedText(*contentLabel, strValue(dict, "ri_content").value_or(""), kTextSpacing, width - 20);

    // Without a count the title is just the word for reply.
    replyBtn->setTitle(strValue(dict, "answer_count").value_or("") + "回复");
    replyBtn->sizeToFit();
    auto reply = replyBtn->frame();
    reply.width += 10;
    reply.height = 20;
    reply.x = 10;
    // Depends on the fitted text, so it comes after it: a text ending at 115 puts the button at
    // 125 to 145 and makes the card 155 high.
    reply.y = contentLabel->frame().maxY() + 10;
    replyBtn->setFrame(reply);

    auto card = bgView->frame();
    card.height = reply.maxY() + 10;
    bgView->setFrame(card);
}
