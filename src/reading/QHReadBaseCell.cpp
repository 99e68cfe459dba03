/*
 * Draws an article as a white card with title, picture area, optional summary and a bottom line,
 * and below some cards a "more" strip. The base class lays out the card from `items` and `row`;
 * the three subclasses add their picture views and, after calling the base update, load them from
 * `dict`. Nothing here assigns `dict`, so the owner has to set it to the same record before
 * updating. Row height and layout are computed separately from shared helpers, and they must stay
 * in step or parts overlap or leave gaps.
 */
#include "reading/QHReadBaseCell.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Height of the card's bottom line with date, author and share button, and also of the "more"
// strip.
constexpr double kLine = 40;

ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }

std::string textOrEmpty(const Json& record, const char* key) {
    const std::string text = strValue(record, key, "");
    return notEmpty(text) ? text : std::string();
}

const Json& recordAt(const Json& items, int64_t row) {
    // The function returns a reference, so the fallback has to be static to outlive the call. A
    // negative row, a row past the end and a value that is no array all give this null record.
    // Otherwise the reference points into `items` and is good only as long as `items` is.
    static const Json none;
    return items.is_array() && row >= 0 && size_t(row) < items.size() ? items[size_t(row)] : none;
}

// Half the picture's width, which is the screen less 20 points on each side: a width of 375 gives
// 167.5.
double pictureHeight(double width) { return (width - 40) * 0.5; }

// The height a label of `width` at `size` takes for `text` with line spacing 3, in at most two lines.
double twoLineHeight(const std::string& text, double size, double width) {
    // Measures with a throwaway label, so a height can be had without a cell. Line count and
    // spacing must equal those used by fitTwoLines(), and the size passed in must equal the real
    // label's font.
    ui::Label scratch(ui::Rect{20, 0, width, 0});
    scratch.setFont(UIFont::regular(size));
    scratch.setNumberOfLines(2);
    scratch.setAttributedText(ui::AttributedString(text, {.lineSpacing = 3}));
    scratch.sizeToFit();
    return scratch.frame().height;
}

void fitTwoLines(ui::Label& label, const std::string& text, double x, double y, double width) {
    // The width is set before fitting to fix where lines wrap, and again after, since fitting may
    // narrow the label. The font is the one the label already has.
    label.setFrame({x, y, width, 0});
    label.setAttributedText(ui::AttributedString(text, {.lineSpacing = 3}));
    label.sizeToFit();
    label.setFrame({x, y, width, label.frame().height});
}

std::shared_ptr<ui::ImageView> pictureIn(const ui::ViewPtr& area, const ui::ViewPtr& below, const ui::Rect& frame) {
    auto picture = std::make_shared<ui::ImageView>(frame);
    picture->setBackgroundColor(ui::Color::clear());
    // Subclasses add their pictures after the base constructor has placed the flag. Inserting
    // below it keeps the flag on top.
    area->insertSubviewBelow(picture, below);
    return picture;
}

}  // namespace

QHReadBaseCell::QHReadBaseCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::clear());

    // Heights and vertical positions given in this constructor are provisional;
    // updateDataWithItems() sets those that depend on the text. The widths stay as they are set
    // here, except for the name label's.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, kLine});
    bgView->setBackgroundColor(ui::Color::white());
    contentView()->addSubview(bgView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{20, 10, width - 40, 0});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    titleLabel->setFont(UIFont::regular(15));
    titleLabel->setNumberOfLines(2);
    bgView->addSubview(titleLabel);

    contentImgView = std::make_shared<ui::View>(ui::Rect{20, 0, width - 40, pictureHeight(width)});
    contentImgView->setBackgroundColor(ui::Color::clear());
    bgView->addSubview(contentImgView);

    // Hangs 5 points over the picture's top left corner. The radius of 17.5 is half the side,
    // which makes a circle.
    flagImg = std::make_shared<ui::ImageView>(ui::Rect{-5, -5, 35, 35});
    flagImg->setBackgroundColor(ui::Color::clear());
    flagImg->setCornerRadius(17.5);
    flagImg->setClipsToBounds(true);
    contentImgView->addSubview(flagImg);

    guideLabel = std::make_shared<ui::Label>(ui::Rect{20, 0, width - 40, 0});
    guideLabel->setBackgroundColor(ui::Color::clear());
    guideLabel->setTextColor(grey(153));
    guideLabel->setFont(UIFont::regular(13));
    guideLabel->setNumberOfLines(2);
    bgView->addSubview(guideLabel);

    nameLabel = std::make_shared<ui::Label>(ui::Rect{20, 0, 0, kLine});
    nameLabel->setBackgroundColor(ui::Color::clear());
    nameLabel->setTextColor(grey(153));
    nameLabel->setFont(UIFont::regular(13));
    bgView->addSubview(nameLabel);

    shareBtn = std::make_shared<ui::Button>(ui::Rect{width - 100, 0, 100, kLine});
    shareBtn->setBackgroundColor(ui::Color::clear());
    shareBtn->setImage(render::Image::named("toolBox_video_share"));
    shareBtn->setTitle(std::string("  我要分享"));
    shareBtn->setTitleColor(grey(153));
    shareBtn->titleLabel()->setFont(UIFont::regular(13));
    bgView->addSubview(shareBtn);

    // Belongs to the content view and not to the card, because the strip lies below the card's
    // bottom edge.
    moreBtn = std::make_shared<ui::Button>(ui::Rect{0, 0, width, kLine});
    moreBtn->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(moreBtn);
    moreLabel = std::make_shared<ui::Label>(ui::Rect{0, 10, 150, 20});
    moreLabel->setBackgroundColor(grey(203));
    moreLabel->setText("查看更多");
    moreLabel->setTextColor(ui::Color::white());
    moreLabel->setFont(UIFont::regular(13));
    moreLabel->setTextAlignment(ui::TextAlignment::Center);
    moreLabel->setCornerRadius(10);
    moreLabel->setClipsToBounds(true);
    // The pill covers part of the button, so it lets touches through for the button to receive
    // them.
    moreLabel->setUserInteractionEnabled(false);
    moreBtn->addSubview(moreLabel);
}

std::string QHReadBaseCell::flagImageNameAtIndex(int64_t index) {
    static const char* const names[] = {"read_vote_zan",  "read_vote_jing", "read_vote_zui", "read_vote_yue",
                                        "read_vote_meng", "read_vote_e",    "read_vote_liu"};
    // Word ids start at 1: 1 gives "read_vote_zan", 7 gives "read_vote_liu", and 0 or 8 gives an
    // empty name.
    return index >= 1 && index <= 7 ? names[index - 1] : "";
}

ui::ImagePtr QHReadBaseCell::getflagImageAtIndex(int64_t index) {
    // An id without a name ends in a null image instead of a lookup by an empty name.
    const std::string name = flagImageNameAtIndex(index);
    return name.empty() ? nullptr : render::Image::named(name);
}

bool QHReadBaseCell::isShowGuideLabelWithItem(const Json& record) { return intValue(record, "type_id") == 0; }

bool QHReadBaseCell::isShowMoreWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    // The value 1 switches the strip off for the whole list; other values leave it to the
    // neighbouring records.
    if (isShowMore == 1) return false;
    const Json& next = recordAt(items, row + 1);
    // Past the last row recordAt() gives null, so the last row closes its group. With kinds 0, 0,
    // 1 the strip shows under the second row, where the kind changes, and under the third, where
    // the list ends.
    if (next.is_null()) return true;
    return intValue(recordAt(items, row), "type_id") != intValue(next, "type_id");
}

double QHReadBaseCell::cellForHeightWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    const double width = ui::Screen::size().width;
    const Json& record = recordAt(items, row);
    // The sizes 15 here and 13 for the summary repeat the fonts set in the constructor; change
    // them in both places.
    const double title = twoLineHeight(textOrEmpty(record, "a_title"), 15, width - 40);
    const double picture = pictureHeight(width);
    const double guide = twoLineHeight(textOrEmpty(record, "a_short_content"), 13, width - 40);
    // From the top: 10 above the title, 10 below it, the picture, the summary with its 10 if
    // shown, the bottom line, then the strip or a gap of 10. With a width of 375, a title of 40, a
    // summary of 30 and a strip this is 40 + 20 + 167.5 + 40 + 40 + 40 = 347.5.
    return title + 10 + 10 + picture + (isShowGuideLabelWithItem(record) ? guide + 10 : 0) + kLine +
           (isShowMoreWithItems(items, row, isShowMore) ? kLine : 10);
}

void QHReadBaseCell::updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    const Json& record = recordAt(items, row);
    const double cardWidth = bgView->frame().width;
    // The title comes first because the rest hangs from it: the picture starts 10 below its fitted
    // bottom, and the summary 10 below the picture. A title 36 high ends at 46 and puts the
    // picture at 56.
    fitTwoLines(*titleLabel, textOrEmpty(record, "a_title"), 20, 10, cardWidth - 40);

    const int64_t word = longValue(record, "max_word_id");
    flagImg->setImage(getflagImageAtIndex(word));
    // Id 0 hides the view, so a reused row does not keep the flag of its former article.
    flagImg->setHidden(word == 0);

    contentImgView->setFrame({20, titleLabel->frame().maxY() + 10, cardWidth - 40, (cardWidth - 40) * 0.5});
    const int64_t kind = intValue(record, "type_id");
    moreLabel->setText(kind == 0 ? "更多精彩图文" : kind == 1 ? "更多精彩视频" : "查看更多");
    fitTwoLines(*guideLabel, textOrEmpty(record, "a_short_content"), 20, contentImgView->frame().maxY() + 10,
                cardWidth - 40);

    nameLabel->setText(textOrEmpty(record, "a_create_date") + "  " + textOrEmpty(record, "a_author"));
    nameLabel->sizeToFit();
    // The fitted width is kept, but the height becomes the full line so the text sits level with
    // the share button. The vertical position has to wait until the card's height is known.
    auto nameFrame = nameLabel->frame();
    nameFrame.height = kLine;

    auto pill = moreLabel->frame();
    // Centres the pill: in a button 375 wide, a pill of 150 starts at 112.5.
    pill.x = (moreBtn->frame().width - pill.width) * 0.5;
    moreLabel->setFrame(pill);

    // Asks the same function that gives the row height, so the parts placed from the bottom agree
    // with the row.
    const double height = cellForHeightWithItems(items, row, isShowMore);
    const bool strip = isShowMoreWithItems(items, row, isShowMore);
    auto stripFrame = moreBtn->frame();
    stripFrame.y = height - kLine;
    moreBtn->setFrame(stripFrame);
    guideLabel->setHidden(!isShowGuideLabelWithItem(record));
    moreBtn->setHidden(!strip);

    auto card = bgView->frame();
    // The card stops where the strip begins, or 10 short of the row's end to leave a gap. For a
    // height of 347.5 with a strip, the card is 307.5 high, the strip starts at 307.5 and the
    // bottom line at 267.5.
    card.height = strip ? height - kLine : height - 10;
    bgView->setFrame(card);
    auto shareFrame = shareBtn->frame();
    shareFrame.y = card.height - kLine;
    shareBtn->setFrame(shareFrame);
    nameFrame.y = card.height - kLine;
    nameLabel->setFrame(nameFrame);
}

std::string QHReadBaseCell::shareAddress(const Json& record) {
    return reading::articlePageAddress(strValue(record, "a_id", ""));
}

void QHReadBaseCell::shareBtnClick() {
    // A copy, because the picture may arrive after this cell was reused and `dict` holds another
    // article. The callback captures it and the content, not the cell, so it works without the
    // cell too.
    const Json record = dict;
    auto content = std::make_shared<QHShareContent>();
    content->title = strValue(record, "a_title", "");
    content->thumbImageUrl = strValue(record, "a_image", "");
    content->url = shareAddress(record);
    // The share goes once the picture is there or could not be had.
    QHShareContent::fetchThumbnail(content->thumbImageUrl, [content, record](ui::ImagePtr thumbnail) {
        content->thumbImage = thumbnail;
        auto user = currentUser();
        // The article kind for this share only; the kind before is given back after.
        const int32_t previous = user->shareModel;
        user->shareModel = 1;
        const bool taken = user->shareLinkToWechatTimeline(*content);
        // Put back before the early return below, so a share that was refused restores the kind as
        // well.
        user->shareModel = previous;
        // Only a share the client took is reported, and only for a user it can be credited to.
        const std::string userid = reading::currentUserId();
        if (!taken || !notEmpty(userid)) return;
        Json parameters = user->mustParameters();
        parameters["type"] = 0;
        parameters["userid"] = userid;
        parameters["textid"] = idValue(record, "a_id");
        // The key is sent in either case, with an empty text when the user has no suggestion.
        parameters["point"] = notEmpty(user->suggest) ? user->suggest : std::string();
        (void)HTTPManager::sharefeedback(parameters, [](bool) {}, [](bool, const api::Message&) {});
    });
}

// ---- The three kinds

QHReadTxtPicCell::QHReadTxtPicCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHReadBaseCell(style, reuseIdentifier) {
    // The picture fills the area once and for all: later updates move the area but keep its size,
    // so no update has to lay out the picture again.
    imgView = pictureIn(contentImgView, flagImg, contentImgView->bounds());
}

void QHReadTxtPicCell::updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    // The base lays out the card from `items`, while the picture address comes from `dict`; both
    // have to describe the same article.
    QHReadBaseCell::updateDataWithItems(items, row, isShowMore);
    imgView->setImageWithURL(strValue(dict, "a_image", ""), render::Image::named("read_default"));
}

QHReadVideoCell::QHReadVideoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHReadBaseCell(style, reuseIdentifier) {
    imgView = pictureIn(contentImgView, flagImg, contentImgView->bounds());
    startImg = std::make_shared<ui::ImageView>(render::Image::named("toolBox_video_button"));
    startImg->setBackgroundColor(ui::Color::clear());
    auto frame = startImg->frame();
    const auto area = imgView->frame();
    // Centres the mark over the picture at the image's own size. In an area of 335 by 167.5, a
    // mark of 50 by 50 lands at 142.5 and 58.75.
    startImg->setFrame({area.x + (area.width - frame.width) / 2, area.y + (area.height - frame.height) / 2, frame.width,
                        frame.height});
    // Added last, so the mark lies above both the picture and the flag.
    contentImgView->addSubview(startImg);
}

void QHReadVideoCell::updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    QHReadBaseCell::updateDataWithItems(items, row, isShowMore);
    imgView->setImageWithURL(strValue(dict, "a_image", ""), render::Image::named("read_default"));
}

QHReadCartoonCell::QHReadCartoonCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHReadBaseCell(style, reuseIdentifier) {
    const auto area = contentImgView->bounds();
    // Two small pictures with 10 between them fill the height on the right, and the large one
    // takes the rest. In an area of 335 by 167.5 the small ones are 78.75 high and 110.25 wide,
    // the large one runs from 2 to 214.75, and the small ones from 224.75 to exactly 335.
    const double small = (area.height - 10) * 0.5;
    const double smallWidth = 1.4 * small;
    imgView1 = pictureIn(contentImgView, flagImg, {2, 0, area.width - 12 - smallWidth, area.height});
    imgView1->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill enlarges the image beyond the frame where the proportions differ; without
    // clipping it would run over the small pictures.
    imgView1->setClipsToBounds(true);
    const double x = imgView1->frame().maxX() + 10;
    imgView2 = pictureIn(contentImgView, flagImg, {x, 0, smallWidth, small});
    imgView3 = pictureIn(contentImgView, flagImg, {x, small + 10, smallWidth, small});
}

void QHReadCartoonCell::updateDataWithItems(const Json& items, int64_t row, int32_t isShowMore) {
    QHReadBaseCell::updateDataWithItems(items, row, isShowMore);
    const Json pictures = arrayValue(dict, "image");
    const auto placeholder = render::Image::named("read_default");
    const std::shared_ptr<ui::ImageView> views[] = {imgView1, imgView2, imgView3};
    // All three views are written even when fewer pictures came. With two pictures the third view
    // gets an empty address and the placeholder, and so does an entry that cannot be turned into
    // text.
    for (size_t i = 0; i < 3; ++i) {
        const bool has = pictures.is_array() && i < pictures.size();
        views[i]->setImageWithURL(has ? json_convert::toText(pictures[i]).value_or("") : std::string(), placeholder);
    }
}
