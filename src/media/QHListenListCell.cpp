/*
 * Builds one lesson row and keeps it in step with its record. The constructor makes the subviews
 * once; afterwards the owner sets dict and calls updateDataWith, or updateData for the row without
 * a header, and both end in layoutRow, which moves the frames and refreshes texts, marks and share
 * content. Taps on favourite and share pass through buttonAction, which asks for a login first. A
 * favourite shows at once and is settled by the answer, which also goes to the owner through
 * onRecordChanged. The share panel and the login page open over the topmost view controller, since
 * the row is not one itself.
 */
#include "media/QHListenListCell.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kHeaderHeight = 30;
constexpr double kRowHeight = 60;
}  // namespace

QHListenListCell::QHListenListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setFrame({0, 0, width, kRowHeight + kHeaderHeight});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const ui::Color grey = UIColor::colorWithRedi(153, 153, 153);

    timeLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, width, kHeaderHeight});
    timeLabel->setBackgroundColor(UIColor::colorWithRedi(223, 223, 223));
    timeLabel->setFont(UIFont::regular(13));
    timeLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    timeLabel->setClipsToBounds(true);
    contentView()->addSubview(timeLabel);

    // The 110 kept free holds the left margin of 10, a gap of 10, two buttons of 40 and a right
    // margin of 10. At a width of 320 the title runs from 10 to 220, favourite from 230 to 270 and
    // share from 270 to 310.
    titleBtn = std::make_shared<ui::Button>(ui::Rect{10, kHeaderHeight + 10, width - 110, 20});
    titleBtn->setTitleColor(UIColor::colorWithRedi(53, 53, 53));
    titleBtn->setTitleColor(UIColor::orange(), ui::ControlStateSelected);
    titleBtn->setImage(render::Image::named("voice_list_unSelect"));
    titleBtn->setImage(render::Image::named("voice_pause"), ui::ControlStateSelected);
    titleBtn->titleLabel()->setFont(UIFont::regular(15));
    titleBtn->titleLabel()->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    titleBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // With interaction off the button takes no touch itself, so a tap on the title can select the
    // row.
    titleBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(titleBtn);

    lengthImg = std::make_shared<ui::ImageView>(render::Image::named("voice_length"));
    contentView()->addSubview(lengthImg);
    lengthLabel = std::make_shared<ui::Label>();
    lengthLabel->setFont(UIFont::regular(13));
    lengthLabel->setTextColor(grey);
    contentView()->addSubview(lengthLabel);
    tagImg = std::make_shared<ui::ImageView>(render::Image::named("voice_tag"));
    contentView()->addSubview(tagImg);
    tagLabel = std::make_shared<ui::Label>();
    tagLabel->setFont(UIFont::regular(13));
    tagLabel->setTextColor(grey);
    contentView()->addSubview(tagLabel);

    favBtn = std::make_shared<ui::Button>(ui::Rect{titleBtn->frame().maxX() + 10, kHeaderHeight + 10, 40, 40});
    favBtn->setTag(kFavouriteTag);
    favBtn->setImage(render::Image::named("read_favortite"));
    favBtn->setImage(render::Image::named("dialogue_collection"), ui::ControlStateSelected);
    shareBtn = std::make_shared<ui::Button>(ui::Rect{favBtn->frame().maxX(), kHeaderHeight + 10, 40, 40});
    shareBtn->setTag(kShareTag);
    shareBtn->setImage(render::Image::named("read_shareArt"));
    shareBtn->setImage(render::Image::named("read_shareArt"), ui::ControlStateSelected);
    for (const auto& button : {favBtn, shareBtn}) {
        // The buttons live in the row and go with it.
        button->addTarget([this](ui::Control& sender) { buttonAction(static_cast<ui::Button&>(sender)); },
                          ui::TouchUpInside);
        contentView()->addSubview(button);
    }

    line = std::make_shared<ui::View>(ui::Rect{0, kRowHeight + kHeaderHeight - 0.5, width, 0.5});
    line->setBackgroundColor(grey);
    contentView()->addSubview(line);
}

// Compares the whole texts, so one date written in two ways counts as two days.
bool QHListenListCell::isSameDay(const std::optional<std::string>& date1, const std::optional<std::string>& date2) {
    // A lesson without a day shares it with no other.
    return date1 && date2 && *date1 == *date2;
}

// Must decide as updateDataWith does, or the table would give the row a height its contents are
// not laid out for.
double QHListenListCell::cellForHeightWithItem(const Json& item, const Json& lastItem) {
    if (lastItem.is_null()) return kRowHeight + kHeaderHeight;
    return isSameDay(strValue(item, "ld_addtime"), strValue(lastItem, "ld_addtime")) ? kRowHeight
                                                                                       : kRowHeight + kHeaderHeight;
}

void QHListenListCell::updateDataWith(const Json& last) {
    // The same test as in cellForHeightWithItem, so a header of 30 goes with a row of 90 and a
    // header of 0 with a row of 60.
    const double header =
        last.is_null() || !isSameDay(strValue(dict, "ld_addtime"), strValue(last, "ld_addtime")) ? kHeaderHeight : 0;
    timeLabel->setText("  " + strValue(dict, "ld_addtime", ""));
    layoutRow(header, cellForHeightWithItem(dict, last));
}

// Places the parts from the top down. With a header of 30 the title stands at 40, the icons at 70
// and the line at 89.5; without one they stand at 10, 40 and 59.5. The frames that depend on the
// header are set again at each call because a reused row may come from the other form.
void QHListenListCell::layoutRow(double headerHeight, double rowHeight) {
    auto frame = timeLabel->frame();
    frame.height = headerHeight;
    timeLabel->setFrame(frame);
    timeLabel->setHidden(headerHeight <= 0);

    for (const auto& button : {favBtn, shareBtn}) {
        auto f = button->frame();
        f.y = headerHeight + 10;
        button->setFrame(f);
    }
    auto title = titleBtn->frame();
    title.y = headerHeight + 10;
    titleBtn->setFrame(title);
    titleBtn->setTitle("  " + strValue(dict, "ld_title", ""));

    const auto lengthIcon = lengthImg->image() ? lengthImg->image()->size() : ui::Size{12, 12};
    lengthImg->setFrame({title.x, title.maxY() + 10, lengthIcon.width, lengthIcon.height});
    lengthLabel->setText(media::lengthText(intValue(dict, "ld_lentime")));
    // Measured before the tag icon is placed, which starts 10 after this label; only the fitted
    // width is kept, the height becomes 20.
    lengthLabel->sizeToFit();
    lengthLabel->setFrame({lengthImg->frame().maxX() + 3, lengthImg->frame().y - 5, lengthLabel->frame().width, 20});

    const auto tagIcon = tagImg->image() ? tagImg->image()->size() : ui::Size{12, 12};
    tagImg->setFrame({lengthLabel->frame().maxX() + 10, lengthImg->frame().y, tagIcon.width, tagIcon.height});
    tagLabel->setText(strValue(dict, "ld_tag", ""));
    tagLabel->sizeToFit();
    tagLabel->setFrame({tagImg->frame().maxX() + 3, tagImg->frame().y - 5, tagLabel->frame().width, 20});

    // The playing mark is read at layout and not followed afterwards, so a table has to reload its
    // rows when another lesson starts.
    titleBtn->setSelected(media::isLessonPlaying(dict));
    favBtn->setSelected(intValue(dict, "is_collected") != 0);
    // Refilled at each layout, so a reused row offers the lesson it shows now.
    media::fillLessonShare(*share.content, dict);

    auto lineFrame = line->frame();
    lineFrame.y = rowHeight - 0.5;
    line->setFrame(lineFrame);
}

// Works only once a shared_ptr owns the row, so it can't be used from the constructor.
std::weak_ptr<QHListenListCell> QHListenListCell::weakSelf() {
    return std::static_pointer_cast<QHListenListCell>(shared_from_this());
}

void QHListenListCell::buttonAction(ui::Button& sender) {
    if (sender.tag() != kFavouriteTag && sender.tag() != kShareTag) return;
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    if (sender.tag() == kFavouriteTag) {
        // Passes the state before the tap; collectWithYesOrNo does the flip.
        collectWithYesOrNo(favBtn->isSelected());
        return;
    }
    auto host = media::topmostViewController();
    if (!host) return;
    // Made at the first share tap and kept for later ones; the row is its delegate, so a choice
    // comes back to selectShareButton.
    if (!share.panel) share.makePanel(std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this()));
    share.present(*host);
}

// `selected` is the state before the tap. For false the button turns on at once; a failed request
// turns it off again, a good one sets what the answer reports.
void QHListenListCell::collectWithYesOrNo(bool selected) {
    favBtn->setSelected(!selected);
    auto weak = weakSelf();
    // A copy, because dict may hold another lesson by the time the answer comes.
    const Json sent = dict;
    media::sendFavourite(sent, selected, [weak, sent, selected](bool ok, bool collected) {
        auto self = weak.lock();
        // A row reused for another lesson meanwhile leaves its button alone.
        if (!self || longValue(self->dict, "ld_id") != longValue(sent, "ld_id")) return;
        if (!ok) {
            self->favBtn->setSelected(selected);
            return;
        }
        self->favBtn->setSelected(collected);
        // The row's own record follows, so a later layout starts from the new state; the owner is
        // told next, as its list fills the row again on reuse.
        if (self->dict.is_object()) self->dict["is_collected"] = collected ? 1 : 0;
        if (self->onRecordChanged) self->onRecordChanged(self->dict);
    });
}

void QHListenListCell::goToLogin() {
    auto delegate = media::topmostViewController();
    if (delegate) media::presentLogin(*delegate);
}

void QHListenListCell::selectShareButton(int index) {
    if (auto host = media::topmostViewController()) {
        share.send(index, *host, std::dynamic_pointer_cast<services::MessageComposeViewControllerDelegate>(shared_from_this()));
    }
    // Comes after send, when a composer may already be on top, which is why
    // dismissShareButtonsView searches the screens below.
    dismissShareButtonsView();
}

void QHListenListCell::dismissShareButtonsView() {
    // The popup stands over the screen below a composer that may have been presented since.
    auto delegate = media::topmostViewController();
    // Goes from the topmost controller down through its presenters, closes the first popup found
    // and does nothing when there is none.
    while (delegate) {
        if (ui::Popup::current(*delegate)) {
            share.dismiss(*delegate);
            return;
        }
        delegate = delegate->presentingViewController();
    }
}

void QHListenListCell::messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                                       services::MessageComposeResult) {
    controller.dismissViewController(true);
}

QHListenListNoTimeCell::QHListenListNoTimeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : QHListenListCell(style, reuseIdentifier) {
    // The base constructor leaves the height at 90; this brings it to 60 and keeps the width.
    setFrame({0, 0, frame().width, cellForHeight()});
}

void QHListenListNoTimeCell::updateData() { layoutRow(0, cellForHeight()); }

// A dequeued row that is missing or of another type is replaced by a new one. The record must be
// set before updateDataWith, which reads dict. A reused row keeps the delegate and onRecordChanged
// of its last use, so an owner that needs them sets them after this call.
std::shared_ptr<QHListenListCell> QHListenListCell::dequeue(ui::TableView& tableView, const Json& record, const Json& last) {
    auto cell = std::dynamic_pointer_cast<QHListenListCell>(tableView.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHListenListCell>();
    cell->setDict(record);
    cell->updateDataWith(last);
    return cell;
}
