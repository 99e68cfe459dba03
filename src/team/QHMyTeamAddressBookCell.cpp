/*
 * Draws one person as a round picture, a name and a selection mark, and supplies the view shown
 * when there are no people. A row is built once by make and then refilled by updateData for each
 * record it comes to show, so every part that depends on the record is set again each time. The
 * mark is a glyph label with a clear button over it; the row changes no selection itself, and
 * whoever owns the list attaches the button's action.
 */
#include "team/QHMyTeamAddressBookCell.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

// The identifier given here is the one a list must ask for when it dequeues, or rows would not be
// found for reuse.
QHMyTeamAddressBookCell::QHMyTeamAddressBookCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// Rows have to come from here: the constructor alone leaves icon, labels and button null, and
// updateData uses them without checking.
std::shared_ptr<QHMyTeamAddressBookCell> QHMyTeamAddressBookCell::make() {
    auto cell = std::make_shared<QHMyTeamAddressBookCell>();
    cell->build();
    return cell;
}

void QHMyTeamAddressBookCell::build() {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    icon = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 40, 40});
    // Half of the 40 point side, which makes the picture a circle; the clipping below is what cuts
    // the image to it.
    icon->setCornerRadius(20);
    icon->setClipsToBounds(true);
    contentView()->addSubview(icon);

    txtLabel = std::make_shared<ui::Label>(ui::Rect{60, 17.5, 150, 15});
    txtLabel->setBackgroundColor(ui::Color::clear());
    txtLabel->setTextColor(ui::Color::gray(0.2));
    txtLabel->setFont(UIFont::regular(14));
    contentView()->addSubview(txtLabel);

    const ui::Rect markFrame{width - 55, 10, 30, 30};
    selectLabel = std::make_shared<ui::Label>(markFrame);
    selectLabel->setBackgroundColor(ui::Color::clear());
    selectLabel->setFont(UIFont::iconFont(20));
    selectLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(selectLabel);

    // Shares the mark's frame and is added after it, so it lies on top and takes the tap while the
    // glyph shows through.
    selectBtn = std::make_shared<ui::Button>(markFrame);
    selectBtn->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(selectBtn);

    // Starts at 49.5 and is 0.5 high, so it ends exactly at the row height of 50 that
    // cellForHeight gives.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, width, 0.5});
    line->setBackgroundColor(ui::Color::gray(0.898));
    contentView()->addSubview(line);
}

void QHMyTeamAddressBookCell::updateData(const Json& record, bool contact) {
    const auto placeholder = render::Image::named("common_default_person");
    const std::string avatar = strValue(record, "avatar").value_or("");
    // Comes before any branch: whatever the new record needs, a decode begun for the previous one
    // must not land its picture in this row later.
    pictureDecode_.cancel();
    // A local file needs both the contact flag and a leading slash. A path from any other record
    // goes to the web branch, so it can never open a file on the device.
    if (contact && !avatar.empty() && avatar.front() == '/') {
        // A contact's photo is outside bytes of any size: it is decoded off the main thread.
        icon->setImage(placeholder);
        std::weak_ptr<ui::ImageView> shown = icon;
        // For the pixels the icon shows.
        const ui::Size fit{icon->bounds().width * ui::Screen::scale(), icon->bounds().height * ui::Screen::scale()};
        // The file is scaled to the icon's pixels, 120 by 120 for 40 points at scale 3, not kept
        // at full size. The token is stored so that the next updateData can cancel the work.
        pictureDecode_ = net::ImageLoader::shared().decode(
            [avatar, fit]() -> net::Decoded { return render::Image::fromFile(avatar, fit); },
            [shown](const net::Decoded& decoded) {
                // A file that cannot be decoded leaves the placeholder in place, and a row
                // released meanwhile is skipped.
                if (auto view = shown.lock(); view && decoded) view->setImage(std::static_pointer_cast<const render::Image>(decoded));
            });
    } else if (!avatar.empty()) {
        icon->setImageWithURL(avatar, placeholder);
    } else {
        icon->setImage(placeholder);
    }
    txtLabel->setText(strValue(record, "name").value_or(""));
    // Each case sets glyph, colour and enabled state together. Leaving one out would let a reused
    // row keep, say, the disabled button of a person already present.
    switch (intValue(record, "static")) {
    case 1:
        selectLabel->setText(team::kGlyphMarked);
        selectLabel->setTextColor(UIColor::brandBlue());
        selectBtn->setEnabled(true);
        break;
    case 2:
        selectLabel->setText(team::kGlyphPresent);
        selectLabel->setTextColor(ui::Color::gray(0.5));
        selectBtn->setEnabled(false);
        break;
    default:
        selectLabel->setText(team::kGlyphUnmarked);
        selectLabel->setTextColor(ui::Color::gray(0.5));
        selectBtn->setEnabled(true);
        break;
    }
}

QHMyTeamEmptyListView::QHMyTeamEmptyListView(const ui::Rect& frame) : ui::View(frame) {}

// The glyph is centred by the screen width: at 375 points its left edge is 137.5. It ends at 250,
// and the note follows 10 points below. noteLabel is set only here, so a view made by the
// constructor alone has none.
std::shared_ptr<QHMyTeamEmptyListView> QHMyTeamEmptyListView::make(const ui::Rect& frame, const std::string& title) {
    auto view = std::make_shared<QHMyTeamEmptyListView>(frame);
    const double width = ui::Screen::size().width;
    view->setBackgroundColor(ui::Color::clear());
    auto glyph = std::make_shared<ui::Label>(ui::Rect{(width - 100) / 2, 150, 100, 100});
    glyph->setBackgroundColor(ui::Color::clear());
    glyph->setFont(UIFont::iconFont(90));
    glyph->setTextColor(ui::Color::rgb255(205, 127, 104));
    glyph->setTextAlignment(ui::TextAlignment::Center);
    glyph->setText(team::kGlyphEmptyBook);
    view->addSubview(glyph);
    view->noteLabel = std::make_shared<ui::Label>(ui::Rect{10, 260, width - 20, 20});
    view->noteLabel->setBackgroundColor(ui::Color::clear());
    view->noteLabel->setFont(UIFont::regular(14));
    view->noteLabel->setTextColor(ui::Color::gray(0.467));
    view->noteLabel->setTextAlignment(ui::TextAlignment::Center);
    view->noteLabel->setText(title);
    view->addSubview(view->noteLabel);
    return view;
}
