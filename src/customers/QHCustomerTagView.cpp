/*
 * Builds a panel at the bottom of its frame in two parts: the chosen tags above, and below them
 * the input row, the presets and the button bar. The names in getTagArray are the one source of
 * truth: a preset tap, a typed tag or a removal changes that list and then calls
 * refreshGetTagView, which redraws the labels, recolours the presets and resizes the panel.
 * Editing the text field lifts the panel and suspends redraws until the closing animation ends.
 * The result leaves only through the weakly held delegate, and the picker does not take itself off
 * the screen.
 */
#include "customers/QHCustomerTagView.h"

#include <algorithm>

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kAnimation = 0.35;
// Extra panel height below the lower part while the field is edited, which lifts the input row by
// that much.
constexpr double kTypingRoom = 100;
constexpr double kBarHeight = 40;

ui::Color grey06() { return UIColor::colorWithRed(0.6, 0.6, 0.6); }

// The font matches the one set on the preset buttons and chosen labels, so the width used for
// layout belongs to the text as drawn.
OTagEntity entity(const std::string& name) {
    OTagEntity tag;
    tag.tagName = name;
    tag.font = UIFont::regular(14);
    return tag;
}

// The code points of UTF-8 text; a malformed byte gives U+FFFD.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // The lead byte gives the sequence length and its own payload bits. E4 B8 AD starts as 4
        // with two bytes to follow, becomes 0x138 after B8 and 0x4E2D after AD.
        uint32_t cp = s[i];
        size_t extra = 0;
        if (cp < 0x80) extra = 0;
        else if ((cp & 0xE0) == 0xC0) { cp &= 0x1F; extra = 1; }
        else if ((cp & 0xF0) == 0xE0) { cp &= 0x0F; extra = 2; }
        else if ((cp & 0xF8) == 0xF0) { cp &= 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // After a broken sequence only the lead byte is skipped, so a valid character that starts
        // right behind it is still read.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

QHCustomerTagView::QHCustomerTagView(Passkey, const ui::Rect& frame) : ui::View(frame) {}

// Building is a separate step because build calls shared_from_this, which works only once a
// shared_ptr owns the object; the constructor is too early for it.
std::shared_ptr<QHCustomerTagView> QHCustomerTagView::make(const ui::Rect& frame, std::vector<std::string> presets) {
    auto picker = std::make_shared<QHCustomerTagView>(Passkey{}, frame);
    picker->build(std::move(presets));
    return picker;
}

// Malformed UTF-8 fails too, since its U+FFFD lies above the range. Empty text passes, so a caller
// has to reject that itself, as addBtnClick does.
bool QHCustomerTagView::isChineseOnly(const std::string& text) {
    for (char32_t cp : codePoints(text))
        if (cp < 0x4E01 || cp > 0x9FFE) return false;
    return true;
}

// Fills the row from the left and stops at the first tag that does not fit, or after five. With
// width and screen both 320 and tags 60 wide, x runs 10, 85, 160, 235: the fourth fails the roomy
// test (320 > 320) but passes the tighter one (320 > 305), and the fifth starts the next row.
std::vector<OTagEntity> QHCustomerTagView::caculteLayout(std::vector<OTagEntity>& tags, double y, double width) {
    const double screenWidth = ui::Screen::size().width;
    std::vector<OTagEntity> placed;
    double running = 0;
    size_t considered = 0;
    while (!tags.empty() && considered < 5) {
        OTagEntity tag = tags.front();
        const double w = tag.bestWidth();
        // The first tag is placed however wide it is. This guarantees that each call takes at
        // least one tag, without which the loop in flowLayout would never end.
        if (placed.empty()) {
            tag.x = 10;
            // The next tag's left edge: the margin of 10, this tag's width and a gap of 15.
            running = w + 25;
        } else if (width > running + 10 + 15 + w) {
            tag.x = running;
            // From here running includes the gap, so it is always the x where the next tag would
            // start.
            running += w + 15;
        } else if (screenWidth > running + 10 + w) {
            tag.x = running;
            running += w;
        } else {
            break;
        }
        tag.y = y;
        placed.push_back(tag);
        tags.erase(tags.begin());
        ++considered;
    }
    return placed;
}

// Takes the list by value because caculteLayout eats it from the front; the caller's list stays
// whole. An empty list gives no rows, which callers test before they read the last tag.
std::vector<OTagEntity> QHCustomerTagView::flowLayout(std::vector<OTagEntity> tags, double width) {
    std::vector<OTagEntity> all;
    double y = 0;
    while (!tags.empty()) {
        for (auto& tag : caculteLayout(tags, y, width)) all.push_back(std::move(tag));
        y += kRowPitch;
    }
    return all;
}

// Runs once. Later changes only refill getTagView, recolour the presets and move frames, so the
// lower part keeps its height for good.
void QHCustomerTagView::build(std::vector<std::string> presets) {
    const double width = frame().width;
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::clear());
    auto self = std::static_pointer_cast<QHCustomerTagView>(shared_from_this());
    // The button handlers hold the picker weakly: it owns the buttons through its views, and a
    // strong capture would form a cycle that keeps it alive.
    std::weak_ptr<QHCustomerTagView> weak = self;

    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    bgView->setBackgroundColor(ui::Color::white());
    addSubview(bgView);
    getTagView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    getTagView->setClipsToBounds(true);
    bgView->addSubview(getTagView);
    tagView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    bgView->addSubview(tagView);

    // The input row; the box leaves room at its right for "添加".
    auto box = std::make_shared<ui::View>(ui::Rect{10, 10, width - 95, 30});
    box->setBorderWidth(0.5);
    box->setBorderColor(UIColor::colorWithRedi(203, 203, 203));
    box->setCornerRadius(8);
    tagView->addSubview(box);
    // The field is inset by 8 on both sides of its box: at width 320 the box is 225 wide and the
    // field 209.
    editTF = std::make_shared<ui::TextField>(ui::Rect{8, 0, width - 111, 30});
    editTF->setFont(UIFont::regular(13));
    editTF->returnKeyType = ui::ReturnKeyType::Done;
    editTF->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self);
    box->addSubview(editTF);
    auto add = std::make_shared<ui::Button>(ui::Rect{width - 80, 10, 70, 30});
    add->setBackgroundColor(UIColor::brandBlue());
    add->setTitle("添加");
    add->setTitleColor(ui::Color::white());
    add->titleLabel()->setFont(UIFont::regular(13));
    add->setCornerRadius(8);
    add->addTarget([weak](ui::Control&) { if (auto picker = weak.lock()) picker->addBtnClick(); }, ui::TouchUpInside);
    tagView->addSubview(add);

    std::vector<OTagEntity> entities;
    for (const auto& name : presets) entities.push_back(entity(name));
    const auto laid = flowLayout(entities, width);
    // The last tag has the largest y, so it gives the height: two rows end at 45 + 30, plus 15 of
    // space, which makes 90. The view starts at 50, below the input row.
    const double presetHeight = laid.empty() ? 0 : laid.back().y + 30 + 15;
    defaultTagView = std::make_shared<ui::View>(ui::Rect{0, 50, width, presetHeight});
    tagView->addSubview(defaultTagView);
    for (const auto& tag : laid) {
        auto button = std::make_shared<ui::Button>(ui::Rect{tag.x, tag.y, tag.bestWidth(), 30});
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(tag.tagName);
        button->setTitleColor(grey06());
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setBorderWidth(0.5);
        button->setBorderColor(grey06());
        button->setCornerRadius(8);
        // The handler outlives the local layout list, so it carries its own copy of the name.
        const std::string name = tag.tagName;
        button->addTarget([weak, name](ui::Control&) { if (auto picker = weak.lock()) picker->tagBtnAction(name); },
                          ui::TouchUpInside);
        defaultTagView->addSubview(button);
        presetButtons.push_back(button);
    }

    // Input row, presets and button bar together: two preset rows give 90 + 50 + 40 = 180, with
    // the bar at 140. This must be set before placePanel, which reads it.
    lowerHeight_ = presetHeight + 50 + kBarHeight;
    const double barTop = lowerHeight_ - kBarHeight;
    auto barLine = std::make_shared<ui::View>(ui::Rect{0, barTop, width, 0.5});
    barLine->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    tagView->addSubview(barLine);
    auto cancel = std::make_shared<ui::Button>(ui::Rect{0, barTop, width / 2, kBarHeight});
    cancel->setTitle("取消");
    cancel->setTitleColor(grey06());
    cancel->titleLabel()->setFont(UIFont::regular(15));
    cancel->addTarget([weak](ui::Control&) { if (auto picker = weak.lock()) picker->cancelBtnClick(); }, ui::TouchUpInside);
    tagView->addSubview(cancel);
    auto divider = std::make_shared<ui::View>(ui::Rect{width / 2, barTop + 5, 0.5, 30});
    divider->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    tagView->addSubview(divider);
    auto submit = std::make_shared<ui::Button>(ui::Rect{width / 2, barTop, width / 2, kBarHeight});
    submit->setTitle("确定");
    submit->setTitleColor(UIColor::blue());
    submit->titleLabel()->setFont(UIFont::regular(15));
    submit->addTarget([weak](ui::Control&) { if (auto picker = weak.lock()) picker->submitBtnClick(); }, ui::TouchUpInside);
    tagView->addSubview(submit);

    placePanel(0);
}

// Anchors the panel to the bottom edge, so more chosen tags push its top upwards. In a frame 568
// high, a chosen part of 50 and a lower part of 180 put the top at 338. The height is remembered
// for the slide back after typing.
void QHCustomerTagView::placePanel(double chosenHeight) {
    const double width = frame().width;
    chosenHeight_ = chosenHeight;
    const double panel = chosenHeight + lowerHeight_;
    bgView->setFrame({0, frame().height - panel, width, panel});
    getTagView->setFrame({0, 0, width, chosenHeight});
    tagView->setFrame({0, chosenHeight, width, lowerHeight_});
}

void QHCustomerTagView::setExistedItems(const std::vector<std::string>& items) {
    getTagArray = items;
    refreshGetTagView();
}

void QHCustomerTagView::refreshGetTagView() {
    // While typing, getTagView is hidden and the panel is raised, and a new layout would pull it
    // down. The list may still change; textFieldShouldReturn redraws it once its animation is
    // over.
    if (typing_) return;
    const double width = frame().width;
    // Iterates over a copy, because removing a view changes the list of subviews being walked.
    for (const auto& old : std::vector<ui::ViewPtr>(getTagView->subviews())) old->removeFromSuperview();
    std::vector<OTagEntity> entities;
    for (const auto& name : getTagArray) entities.push_back(entity(name));
    const auto laid = flowLayout(entities, width);
    std::weak_ptr<QHCustomerTagView> weak = std::static_pointer_cast<QHCustomerTagView>(shared_from_this());
    for (const auto& tag : laid) {
        const ui::Rect frame{tag.x, tag.y + 15, tag.bestWidth(), 30};
        auto label = std::make_shared<ui::Label>(frame);
        label->setText("  " + tag.tagName);
        label->setBackgroundColor(ui::Color::white());
        label->setTextColor(ui::Color::black());
        label->setFont(UIFont::regular(14));
        label->setBorderWidth(0.5);
        label->setBorderColor(grey06());
        label->setCornerRadius(8);
        label->setClipsToBounds(true);
        getTagView->addSubview(label);
        auto remove = std::make_shared<ui::Button>(ui::Rect{frame.maxX() - 30, frame.y, 30, 30});
        remove->setImage(render::Image::named("common_delet"));
        // The text still has its two leading spaces; deleteAction strips them to get back to the
        // name.
        const std::string text = label->text();
        remove->addTarget([weak, text](ui::Control&) { if (auto picker = weak.lock()) picker->deleteAction(text); },
                          ui::TouchUpInside);
        getTagView->addSubview(remove);
    }
    // Tags are drawn 15 lower than laid out, so one row takes 15 + 30 + 5 = 50. With no tags the
    // upper part vanishes.
    placePanel(laid.empty() ? 0 : laid.back().y + 30 + 20);

    // Presets are matched by title, so a typed tag that equals a preset lights that preset as
    // well.
    for (const auto& button : presetButtons) {
        const std::string title = button->titleForState(ui::ControlStateNormal).value_or("");
        const bool chosen = std::find(getTagArray.begin(), getTagArray.end(), title) != getTagArray.end();
        button->setBackgroundColor(chosen ? UIColor::brandBlue() : ui::Color::clear());
        button->setTitleColor(chosen ? ui::Color::white() : grey06());
    }
}

void QHCustomerTagView::alert(const std::string& message, const std::string& button) {
    auto shown = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{button});
    shown->show();
}

// Works as a toggle. The tag is looked up before the limit is tested, so a chosen one can still be
// dropped when the list is full.
void QHCustomerTagView::tagBtnAction(const std::string& tag) {
    auto found = std::find(getTagArray.begin(), getTagArray.end(), tag);
    if (found != getTagArray.end()) {
        getTagArray.erase(found);
    } else if (getTagArray.size() >= kMaxTags) {
        alert("最多只能选择4个兴趣");
        return;
    } else {
        getTagArray.push_back(tag);
    }
    refreshGetTagView();
}

// Each refusal leaves the typed text in the field for correction; only a successful add clears it.
void QHCustomerTagView::addBtnClick() {
    const std::string text = editTF->text();
    if (!notEmpty(text)) return;
    if (getTagArray.size() >= kMaxTags) {
        alert("最多只能选择4个兴趣");
        return;
    }
    if (!isChineseOnly(text)) {
        alert("请输入汉字", "知道了");
        return;
    }
    // Every character is known by now to lie in a range that takes one UTF-16 unit each, so this
    // length is the number of characters.
    const size_t length = core::utf16Length(text);
    if (length < 2 || length > 5) {
        alert("请输入2到5个汉字");
        return;
    }
    if (std::find(getTagArray.begin(), getTagArray.end(), text) != getTagArray.end()) {
        alert("已存在该标签");
        return;
    }
    getTagArray.push_back(text);
    refreshGetTagView();
    editTF->setText("");
}

// Turns the label's text back into the name, "  音乐" into "音乐", and removes every entry equal to
// it, so duplicates passed to setExistedItems go together.
void QHCustomerTagView::deleteAction(const std::string& labelText) {
    std::string name = labelText;
    for (size_t at = name.find("  "); at != std::string::npos; at = name.find("  ")) name.erase(at, 2);
    getTagArray.erase(std::remove(getTagArray.begin(), getTagArray.end(), name), getTagArray.end());
    refreshGetTagView();
}

void QHCustomerTagView::cancelBtnClick() {
    if (auto listener = delegate.lock()) listener->dismissCustomerTagView();
}

// Hands over the list as it stands, which may be empty.
void QHCustomerTagView::submitBtnClick() {
    if (auto listener = delegate.lock()) listener->didSubmitCustomerTagView(getTagArray);
}

// Raises the panel and moves the lower part to its top, over the hidden tags. With a frame of 568
// and a lower part of 180, the panel is 280 high, its top is at 288 and the button bar ends at
// 468.
void QHCustomerTagView::textFieldDidBeginEditing(ui::TextField&) {
    if (typing_) return;
    typing_ = true;
    getTagView->setHidden(true);
    const double width = frame().width;
    const double panel = lowerHeight_ + kTypingRoom;
    auto self = std::static_pointer_cast<QHCustomerTagView>(shared_from_this());
    ui::animate(kAnimation, [self, width, panel] {
        self->bgView->setFrame({0, self->frame().height - panel, width, panel});
        self->tagView->setFrame({0, 0, width, self->lowerHeight_});
    });
}

bool QHCustomerTagView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    if (!typing_) return true;
    const double width = frame().width;
    // This is the chosen height from before typing. If tags were added meanwhile, the refresh at
    // the end of the animation sets the new one.
    const double panel = chosenHeight_ + lowerHeight_;
    std::weak_ptr<QHCustomerTagView> weak = std::static_pointer_cast<QHCustomerTagView>(shared_from_this());
    ui::animate(
        kAnimation,
        [weak, width, panel] {
            auto self = weak.lock();
            if (!self) return;
            self->bgView->setFrame({0, self->frame().height - panel, width, panel});
            self->tagView->setFrame({0, self->chosenHeight_, width, self->lowerHeight_});
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The flag must be cleared before the refresh, which returns at once while it is set.
            self->typing_ = false;
            self->getTagView->setHidden(false);
            self->refreshGetTagView();
        });
    return true;
}
