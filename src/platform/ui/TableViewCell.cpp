/*
 * Builds the parts of one table row, keeps them stacked in a fixed order and gives them their
 * frames. Setters record a state, create or drop the view that shows it, and ask for layout; most
 * also call assemble, which puts the parts into the cell. The layout pass assembles again, places
 * backgrounds, accessory, lines and delete button, and last the labels and image inside the
 * content view. The delete button's presence is itself the open state: its width is how far
 * content and accessory slide left. A cell must be owned by a shared_ptr before its parts can join
 * it.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/TextMeasure.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

const Color kSelectedGray = Color::rgb(0xd9d9d9);
const Color kDeleteRed = Color::rgb(0xff3b30);
// In view units: in a cell 44 high the bottom line starts at 43.5.
constexpr double kSeparatorHeight = 0.5;

// The red button a swiped row shows at its right edge; a tap commits the delete.
class DeleteConfirmationButton : public View {
public:
    DeleteConfirmationButton(std::string title, std::function<void()> onTap)
        : title_(std::move(title)), onTap_(std::move(onTap)) {
        setBackgroundColor(kDeleteRed);
        label_ = std::make_shared<Label>();
        label_->setText(title_);
        label_->setFont(Font::system(15));
        label_->setTextColor(Color::white());
        label_->setTextAlignment(TextAlignment::Center);
        label_->setBackgroundColor(Color::clear());
    }
    const char* className() const override { return "UITableViewCellDeleteConfirmationButton"; }
    const std::string& title() const { return title_; }
    // The label joins here, not in the constructor, because a view cannot be a superview while it
    // is being constructed. The check keeps later moves from adding it again.
    void didMoveToSuperview() override {
        View::didMoveToSuperview();
        if (label_->superview().get() != this) addSubview(label_);
    }
    void layoutSubviews() override {
        View::layoutSubviews();
        label_->setFrame({0, 0, bounds().width, bounds().height});
    }
    // Left empty so the base view's touch handling does not run for a press on the button; only
    // the lift below acts.
    void touchesBegan(const Touch&) override {}
    void touchesMoved(const Touch&) override {}
    void touchesEnded(const Touch& touch) override {
        // A finger that slid off the button before lifting, or one that was dragging the list,
        // must not delete the row.
        if (!bounds().contains(touch.locationIn(this)) || isDragInList(*this, touch)) return;
        // Calls a copy, because the callback may close the confirmation and so destroy this button
        // together with onTap_ while the function is still running.
        if (auto tap = onTap_) tap();
    }

private:
    std::string title_;
    std::function<void()> onTap_;
    std::shared_ptr<Label> label_;
};

// The standard accessories at the right edge; render draws them by class name.
class AccessoryMark : public View {
public:
    explicit AccessoryMark(TableViewCellAccessoryType type) : type_(type) { setBackgroundColor(Color::clear()); }
    const char* className() const override {
        switch (type_) {
            case TableViewCellAccessoryType::Checkmark: return "UITableViewCellCheckmark";
            case TableViewCellAccessoryType::DisclosureIndicator: return "UITableViewCellDisclosureIndicator";
            // Both detail types share this mark. None never gets here from the cell, since
            // setAccessoryType makes no mark for it.
            default: return "UITableViewCellDetailButton";
        }
    }
    TableViewCellAccessoryType type() const { return type_; }

private:
    TableViewCellAccessoryType type_;
};

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    contentView_ = std::make_shared<View>(Rect{0, 0, 320, 44});
    contentView_->setBackgroundColor(Color::clear());
    separator_ = std::make_shared<View>();
    // Stays hidden until applySeparator says otherwise, so a cell used outside a table draws no
    // line.
    separator_->setHidden(true);
    separator_->setUserInteractionEnabled(false);
    // The parts join the cell once it is shared (assemble): a view cannot be the superview of
    // anything while it is still being constructed.
}

// Safe to call repeatedly: parts already in place are left alone. It does nothing until a
// shared_ptr owns the cell, so setters may run earlier and their views join at a later call.
void TableViewCell::assemble() {
    if (weak_from_this().expired()) return;
    // Back to front: backgrounds, content, accessory, lines, delete button. Views a screen
    // added to the cell itself stay where they are, above these.
    std::vector<ViewPtr> parts;
    if (backgroundView_) parts.push_back(backgroundView_);
    if (selectedBackgroundView_) parts.push_back(selectedBackgroundView_);
    parts.push_back(contentView_);
    if (accessoryView_) parts.push_back(accessoryView_);
    if (standardAccessory_) parts.push_back(standardAccessory_);
    parts.push_back(separator_);
    if (topSeparator_) parts.push_back(topSeparator_);
    // Each part must sit at the index equal to its position in the list. With content and
    // separator present and a new background view, index 0 holds the content, so the background
    // goes in at 0; content and separator then match at 1 and 2.
    size_t index = 0;
    for (auto& part : parts) {
        // Read again on each pass, since the insertion below changes the list.
        const auto& subs = subviews();
        if (index < subs.size() && subs[index] == part) {
            ++index;
            continue;
        }
        insertSubviewAt(part, index++);
    }
    // Added last, so it lies above the content, including views a screen put on the cell itself.
    if (deleteButton_ && deleteButton_->superview().get() != this) addSubview(deleteButton_);
}

void TableViewCell::didMoveToSuperview() {
    View::didMoveToSuperview();
    assemble();
}

TableViewCell::~TableViewCell() = default;

// Making the label is what gives the cell a text part: layoutStandardParts skips labels nobody
// asked for. Value2 differs in font, colour and alignment because its text is a narrow column
// before the detail.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(Color::clear());
        textLabel_->setFont(style_ == TableViewCellStyle::Value2 ? Font::boldSystem(12) : Font::system(17));
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextColor(Color::rgb(0x007aff));
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Returns null for the Default style, so callers must check before using it.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The default style has no detail line.
    if (!detailTextLabel_ && style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(Color::clear());
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::system(17));
                detailTextLabel_->setTextColor(Color::rgb(0x8e8e93));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::boldSystem(15)); break;
            default: detailTextLabel_->setFont(Font::system(12)); break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setBackgroundColor(Color::clear());
        // Goes in at the back, so the image never covers labels or screen views added to the
        // content view before it.
        contentView_->insertSubviewAt(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// Works in the content view's coordinates, so layoutSubviews must size that view first. Cells that
// use none of the standard parts return at once.
void TableViewCell::layoutStandardParts() {
    if (!textLabel_ && !detailTextLabel_ && !imageView_) return;
    const Rect c = contentView_->bounds();
    constexpr double kMargin = 15;
    double x = kMargin;
    if (imageView_) {
        // The image keeps its natural size and is centred vertically; one taller than the row
        // sticks out equally above and below. Without an image the text starts at the margin as if
        // there were no image view.
        Size s = imageView_->image() ? imageView_->image()->size() : Size{};
        imageView_->setFrame({kMargin, (c.height - s.height) / 2, s.width, s.height});
        // An image 29 wide moves the text start from 15 to 15 + 29 + 15 = 59.
        if (s.width > 0) x = kMargin + s.width + kMargin;
    }
    // With an accessory the content view already ends where the accessory begins, so no right
    // margin is taken. In a cell 320 wide without one, right is 305 and room is 290.
    double right = c.width - (accessoryRoom() > 0 ? 0 : kMargin);
    double room = std::max(0.0, right - x);
    // A missing or empty label measures as zero, so it takes no space from the other one.
    auto fit = [](const std::shared_ptr<Label>& label, double width) {
        return label && !label->text().empty() ? label->sizeThatFits({width, 0}) : Size{};
    };
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame({x, 0, room, c.height});
            break;
        case TableViewCellStyle::Value1: {
            // The detail is measured first and gets all the width it wants up to the whole room;
            // the text gets the rest. With room 290 and a detail 60 wide, the text may use 290 -
            // 60 - 10 = 220. The gap of 10 drops out when there is no detail.
            Size d = fit(detailTextLabel_, room);
            double dw = std::min(d.width, room);
            if (detailTextLabel_) detailTextLabel_->setFrame({right - dw, 0, dw, c.height});
            double tw = std::max(0.0, room - dw - (dw > 0 ? 10 : 0));
            if (textLabel_) textLabel_->setFrame({x, 0, std::min(tw, fit(textLabel_, tw).width), c.height});
            break;
        }
        case TableViewCellStyle::Value2: {
            // Fixed columns that ignore the image: the detail starts at 15 + 67 + 6 = 88 whatever
            // the text's length, so details line up from row to row.
            constexpr double kColumn = 67;
            if (textLabel_) textLabel_->setFrame({kMargin, 0, kColumn, c.height});
            double dx = kMargin + kColumn + 6;
            if (detailTextLabel_) detailTextLabel_->setFrame({dx, 0, std::max(0.0, right - dx), c.height});
            break;
        }
        case TableViewCellStyle::Subtitle: {
            double th = fit(textLabel_, room).height, dh = fit(detailTextLabel_, room).height;
            // Centres both lines as one block: heights of 20 and 14 in a row of 44 give a top of
            // 5, with the detail at 25. An empty detail leaves the text centred alone.
            double top = (c.height - th - dh) / 2;
            if (textLabel_) textLabel_->setFrame({x, top, room, th});
            if (detailTextLabel_) detailTextLabel_->setFrame({x, top + th, room, dh});
            break;
        }
    }
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    // A mark's type is fixed when it is made, so a change of type replaces the view.
    if (standardAccessory_) {
        standardAccessory_->removeFromSuperview();
        standardAccessory_.reset();
    }
    // While a custom view is set, the type is only remembered; setAccessoryView brings the mark
    // back when that view is cleared.
    if (type != TableViewCellAccessoryType::None && !accessoryView_) {
        standardAccessory_ = std::make_shared<AccessoryMark>(type);
    }
    assemble();
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewPtr view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        if (standardAccessory_) {
            standardAccessory_->removeFromSuperview();
            standardAccessory_.reset();
        }
        assemble();
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        auto type = accessoryType_;
        // Set to None first, because setAccessoryType returns early when the type is unchanged and
        // would not rebuild the mark.
        accessoryType_ = TableViewCellAccessoryType::None;
        setAccessoryType(type);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateBackgrounds();
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateBackgrounds();
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateBackgrounds();
}

void TableViewCell::setBackgroundView(ViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    assemble();
    setNeedsLayout();
}

// Asking for the view creates it, hidden unless the row is selected or highlighted. The field is
// set before updateBackgrounds runs, which ends the mutual call between the two.
ViewPtr TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(kSelectedGray);
        selectedBackgroundView_->setHidden(true);
        selectedBackgroundView_->setUserInteractionEnabled(false);
        updateBackgrounds();
    }
    return selectedBackgroundView_;
}

// Passing null while the row shows as selected brings back the default grey view, since
// updateBackgrounds makes one when it is needed.
void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateBackgrounds();
}

void TableViewCell::updateBackgrounds() {
    // Only None matters here; the other selection styles all give the same look.
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (show && !selectedBackgroundView_) selectedBackgroundView();  // makes the default grey one
    if (!selectedBackgroundView_) return;
    selectedBackgroundView_->setHidden(!show);
    assemble();
    setNeedsLayout();
    layoutIfNeeded();
}

// Passing nullopt returns the cell to the inset the table supplied.
void TableViewCell::setSeparatorInset(std::optional<EdgeInsets> insets) {
    separatorInset_ = insets;
    setNeedsLayout();
}

void TableViewCell::applySeparator(const SeparatorLook& look) {
    separatorLook_ = look;
    assemble();
    separator_->setHidden(!look.shown);
    separator_->setBackgroundColor(look.color);
    if (look.shown && look.topLine) {
        // Made only for cells that need it and then kept hidden, so a reused cell can show it
        // again. A new one joins the cell through assemble in the layout pass below.
        if (!topSeparator_) {
            topSeparator_ = std::make_shared<View>();
            topSeparator_->setUserInteractionEnabled(false);
        }
        topSeparator_->setBackgroundColor(look.color);
        topSeparator_->setHidden(false);
    } else if (topSeparator_) {
        topSeparator_->setHidden(true);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

double TableViewCell::accessoryRoom() const {
    // The width comes from the view's own frame, so it must be sized beforehand. A view 20 wide
    // takes 35, which includes the margin of 15 to its right.
    if (accessoryView_) return accessoryView_->frame().width + 15;
    return accessoryType_ == TableViewCellAccessoryType::None ? 0 : kAccessoryWidth;
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    // Picks up parts created since the last assemble before any frames are set.
    assemble();
    Rect b = bounds();
    // An open delete button slides content and accessory left by its width without narrowing them;
    // backgrounds and lines stay put.
    double shift = deleteButton_ ? deleteButton_->frame().width : 0;
    contentView_->setFrame({-shift, 0, std::max(0.0, b.width - accessoryRoom()), b.height});
    if (backgroundView_) backgroundView_->setFrame({0, 0, b.width, b.height});
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame({0, 0, b.width, b.height});
    if (accessoryView_) {
        Rect f = accessoryView_->frame();
        accessoryView_->setFrame({b.width - 15 - f.width - shift, (b.height - f.height) / 2, f.width, f.height});
    } else if (standardAccessory_) {
        standardAccessory_->setFrame({b.width - kAccessoryWidth - shift, 0, kAccessoryWidth, b.height});
    }
    // With a left inset of 15 in a 320 by 44 cell, the line runs from x 15 for 305 at y 43.5. The
    // top line ignores insets and spans the full width.
    EdgeInsets inset = separatorInset_.value_or(separatorLook_.inset);
    separator_->setFrame({inset.left, b.height - kSeparatorHeight, std::max(0.0, b.width - inset.left - inset.right),
                          kSeparatorHeight});
    if (topSeparator_) topSeparator_->setFrame({0, 0, b.width, kSeparatorHeight});
    if (deleteButton_) {
        Rect f = deleteButton_->frame();
        deleteButton_->setFrame({b.width - f.width, 0, f.width, b.height});
    }
    layoutStandardParts();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onTap) {
    // Drops any button already showing, so a second call replaces the title and callback instead
    // of stacking two buttons.
    hideDeleteConfirmation();
    deleteTitle_ = title;
    // Text 40 wide would need 70 and gets the minimum of 74; text 60 wide gets 90.
    double width = std::max(74.0, render::measureText(title, Font::system(15)).width + 30);
    deleteButton_ = std::make_shared<DeleteConfirmationButton>(title, std::move(onTap));
    // The width must be set before layout, since layoutSubviews reads it from this frame both for
    // the slide and for the button's final place.
    deleteButton_->setFrame({bounds().width - width, 0, width, bounds().height});
    assemble();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    deleteTitle_.clear();
    setNeedsLayout();
    layoutIfNeeded();
}

// Clears only the delete button, highlight, selection and transparency. Texts, image, accessory
// and insets stay from the last row, so the data source or a subclass must set them again. An
// override should call this one, or the old row's selection can show on the new row.
void TableViewCell::prepareForReuse() {
    hideDeleteConfirmation();
    setHighlighted(false, false);
    setSelected(false, false);
    setAlpha(1);
}

}  // namespace ui
