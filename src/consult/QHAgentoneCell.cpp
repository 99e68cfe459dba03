/*
 * Fills and arranges the row of a peer post on top of the shared card. The constructor adds a
 * level picture and a tag label to the card's own views; updateData then sets contents and moves
 * frames, working from the name line down. The bottom line is arranged last, because layoutBody
 * first has to place it under the text. Row heights come from the card's rule, applied to the same
 * "ri_content" that updateData lays out.
 */
#include "consult/QHAgentoneCell.h"

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

QHAgentoneCell::QHAgentoneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PostCardCell(style, reuseIdentifier) {
    levalIcon = std::make_shared<ui::ImageView>(ui::Rect{namelabel->frame().maxX() + 5, 0, 12, 12});
    levalIcon->setBackgroundColor(ui::Color::clear());
    levalIcon->setCenter({levalIcon->center().x, namelabel->center().y});
    bgView->addSubview(levalIcon);

    // Left without a size here; updateData fits it to each tag.
    markLabel = std::make_shared<ui::Label>(ui::Rect{12, 0, 0, 0});
    markLabel->setFont(UIFont::regular(10));
    markLabel->setTextColor(UIColor::brandBlue());
    markLabel->setTextAlignment(ui::TextAlignment::Center);
    markLabel->setCornerRadius(3);
    markLabel->setBorderWidth(0.5);
    markLabel->setBorderColor(UIColor::brandBlue());
    markLabel->setClipsToBounds(true);
    bgView->addSubview(markLabel);
}

double QHAgentoneCell::cellForHeight(const Json& post) { return heightForText(strValue(post, "ri_content")); }

void QHAgentoneCell::updateData(const Json& post) {
    showAvatar(strValue(post, "avatar"));

    // sizeToFit changes the height as well, so the original line height is kept and put back; only
    // the fitted width is taken over, and the level picture follows 5 points after it.
    const auto nameLine = namelabel->frame();
    namelabel->setText(strValue(post, "name").value_or(""));
    namelabel->sizeToFit();
    namelabel->setFrame({nameLine.x, nameLine.y, namelabel->frame().width, nameLine.height});
    const auto levelName = consult::levelIconName(intValue(post, "user_icon"));
    // An unknown level clears the picture, so a reused row doesn't keep the last author's.
    levalIcon->setImage(levelName.empty() ? nullptr : render::Image::named(levelName));
    auto levelFrame = levalIcon->frame();
    levelFrame.x = namelabel->frame().maxX() + 5;
    levelFrame.y = namelabel->frame().midY() - levelFrame.height / 2;
    levalIcon->setFrame(levelFrame);

    cityCompanyLabel->setText(consult::cityCompanyLine(post, "   "));
    timeLabel->setText(strValue(post, "ri_create_time").value_or(""));

    layoutBody(strValue(post, "ri_content"), strValue(post, "answer_count").value_or(""));

    // The answer group goes to the right end, before "我来说两句".
    auto countFrame = commentLabel->frame();
    // Worked from right to left: with sayIV at x 250 the count starts at 190 and its icon at 173.
    countFrame.x = sayIV->frame().x - 10 - 50;
    commentLabel->setFrame(countFrame);
    auto countIcon = commentIV->frame();
    countIcon.x = countFrame.x - 7 - 10;
    commentIV->setFrame(countIcon);

    const auto tag = strValue(post, "ri_tags");
    // Set for each post, since a reused row may still show another post's tag.
    markLabel->setHidden(!notEmpty(tag));
    markLabel->setText(tag.value_or(""));
    if (notEmpty(tag)) {
        markLabel->sizeToFit();
        auto frame = markLabel->frame();
        // Room around the fitted text inside the border: a 30 x 12 text gives a 40 x 18 tag,
        // centred on the count's line.
        frame.width += 10;
        frame.height += 6;
        frame.x = 12;
        frame.y = countFrame.midY() - frame.height / 2;
        markLabel->setFrame(frame);
    }
}
