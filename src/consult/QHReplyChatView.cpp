/*
 * Builds a reply bar and turns taps, typing and keyboard notices into delegate calls and moves of
 * the bar. make creates the object and then lays it out; the owner sets the delegate and turns the
 * keyboard notices on. Each keyboard height runs through keyBoardFrameChangeToHeight, which tells
 * the delegate first and may then slide the bar. The placeholder is real text in the field, so the
 * editing callbacks, reset and sendAction all compare against it or restore it. Sending passes
 * through a one-shot timer, which reads the field only when it fires.
 */
#include "consult/QHReplyChatView.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultRowParts.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// Layout can't run in the constructor: build calls shared_from_this, which throws until a
// shared_ptr owns the bar.
std::shared_ptr<QHReplyChatView> QHReplyChatView::make(const ui::Rect& frame, int64_t type) {
    auto bar = std::make_shared<QHReplyChatView>(Passkey{}, frame, type);
    bar->build();
    return bar;
}

QHReplyChatView::QHReplyChatView(Passkey, const ui::Rect& frame, int64_t type) : ui::View(frame), type_(type) {
    setBackgroundColor(ui::Color::white());
}

void QHReplyChatView::build() {
    const double w = bounds().width, h = bounds().height;
    const auto lineColour = UIColor::colorWithRedi(229, 229, 229);
    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, w, 0.5});
    top->setBackgroundColor(lineColour);
    addSubview(top);
    auto bottom = std::make_shared<ui::View>(ui::Rect{0, h - 0.5, w, 0.5});
    bottom->setBackgroundColor(lineColour);
    addSubview(bottom);

    std::weak_ptr<View> weak = weak_from_this();
    // Gives null once the bar is gone, so a late tap does nothing; the buttons belong to the bar
    // and must not own it in return.
    auto self = [weak] { return std::static_pointer_cast<QHReplyChatView>(weak.lock()); };
    // The type decides the layout only here. A later setType adds or removes no button; it only
    // changes whether the bar moves itself with the keyboard.
    if (type_ == 1) {
        addMoreButton_ = std::make_shared<ui::Button>(ui::Rect{10, 10, 40, 40});
        addMoreButton_->setBackgroundColor(ui::Color::clear());
        addMoreButton_->setImage(render::Image::named("common_add_more"));
        addMoreButton_->addTarget(
            [self](ui::Control&) {
                if (auto bar = self())
                    if (auto owner = bar->delegate.lock()) owner->addMore();
            },
            ui::TouchUpInside);
        addSubview(addMoreButton_);
    }

    const double x = type_ == 1 ? 60 : 10;
    // The field ends 80 points before the bar's right edge in both forms: in a 375-wide bar it
    // runs from 60 to 295 with the add-more button and from 10 to 295 without it.
    replyTV_ = std::make_shared<ui::TextView>(ui::Rect{x, 10, w - 80 - x, 40});
    replyTV_->setBackgroundColor(ui::Color::clear());
    replyTV_->setFont(UIFont::regular(15));
    replyTV_->setTextColor(ui::Color::black());
    replyTV_->setText(kPlaceholder);
    replyTV_->returnKeyType = ui::ReturnKeyType::Done;
    // The bar is its text area's delegate; the alias shares the bar's lifetime.
    replyTV_->delegate = std::shared_ptr<ui::TextViewDelegate>(shared_from_this(), this);
    addSubview(replyTV_);

    auto underline = std::make_shared<ui::View>(ui::Rect{x, 50, replyTV_->frame().width, 0.5});
    underline->setBackgroundColor(UIColor::brandBlue());
    addSubview(underline);

    // Measured from the screen's right edge, not the bar's: on a 375-wide screen it starts at 315,
    // which is 20 points after the field if the bar spans the screen.
    sendButton_ = std::make_shared<ui::Button>(ui::Rect{ui::Screen::size().width - 10 - 50, 10, 50, 40});
    sendButton_->setBackgroundColor(UIColor::brandBlue());
    sendButton_->setTitle(std::string("发送"));
    sendButton_->setTitleColor(ui::Color::white());
    sendButton_->setCornerRadius(4);
    sendButton_->addTarget(
        [self](ui::Control&) {
            if (auto bar = self()) bar->sendBtnClick();
        },
        ui::TouchUpInside);
    addSubview(sendButton_);
}

void QHReplyChatView::addKeyBordObserveNotification() {
    // Dropping the old observers first means a repeated call still leaves one per notice.
    removeKeyBordObserveNotification();
    auto& centre = core::NotificationCenter::defaultCenter();
    std::weak_ptr<View> weak = weak_from_this();
    // Makes one handler per notice, with `hidden` fixed when it is registered, so keyboardNotice
    // need not look at the notice's name.
    auto on = [weak](bool hidden) {
        return [weak, hidden](const core::Notification& note) {
            if (auto bar = std::static_pointer_cast<QHReplyChatView>(weak.lock())) bar->keyboardNotice(note, hidden);
        };
    };
    didShow_ = centre.addObserver(ui::kKeyboardDidShowNotification, on(false));
    willChange_ = centre.addObserver(ui::kKeyboardWillChangeFrameNotification, on(false));
    didHide_ = centre.addObserver(ui::kKeyboardDidHideNotification, on(true));
}

void QHReplyChatView::removeKeyBordObserveNotification() {
    didShow_.reset();
    willChange_.reset();
    didHide_.reset();
}

void QHReplyChatView::keyboardNotice(const core::Notification& note, bool hidden) {
    // However the keyboard went down (another field, a tap elsewhere), the bar follows it: the
    // will-change notice of a hiding keyboard still carries its full height.
    if (hidden) {
        keyBoardFrameChangeToHeight(0);
        return;
    }
    const Json frame = dictionaryValue(note.userInfo, ui::kKeyboardFrameEndUserInfoKey);
    keyBoardFrameChangeToHeight(floatValue(frame, "height"));
}

void QHReplyChatView::setContentText(const std::optional<std::string>& text) {
    replyTV_->setText(notEmpty(text) ? *text : std::string(kPlaceholder));
}

void QHReplyChatView::reset() {
    // Needed for a field that is empty but not being edited: no end-of-editing callback would
    // restore the placeholder there.
    if (replyTV_->text().empty()) replyTV_->setText(kPlaceholder);
    replyTV_->resignFirstResponder();
    // Applies to both types, unlike a keyboard move: a 60-high bar on a 667-high screen goes to y
    // 607.
    moveTo(ui::Screen::size().height - bounds().height);
}

void QHReplyChatView::keyBoardFrameChangeToHeight(double height) {
    // Both types report the height, so an owner that places a type 1 bar itself learns of each
    // change here.
    if (auto owner = delegate.lock()) owner->replyChatViewFrameChange(height);
    // With a 258-high keyboard, a 60-high bar on a 667-high screen moves to 667 − 258 − 60 = 349;
    // height 0 brings it back to 607.
    if (type_ == 0) moveTo(ui::Screen::size().height - height - bounds().height);
}

void QHReplyChatView::moveTo(double y) {
    std::weak_ptr<View> weak = weak_from_this();
    ui::animate(kMoveDuration, [weak, y] {
        if (auto bar = weak.lock()) {
            // The frame is read again inside the animation and only y is replaced, so x and the
            // size stay as they are at that moment.
            auto frame = bar->frame();
            frame.y = y;
            bar->setFrame(frame);
        }
    });
}

void QHReplyChatView::sendBtnClick() {
    std::weak_ptr<View> weak = weak_from_this();
    // Storing the new timer drops the one before it: taps at 0 and 0.6 seconds give one send at
    // 1.6. Text edited during the wait goes out in its edited form.
    pendingSend_ = core::Timer::scheduled(kSendDelay, false, [weak](core::Timer&) {
        if (auto bar = std::static_pointer_cast<QHReplyChatView>(weak.lock())) bar->sendAction();
    });
}

void QHReplyChatView::sendAction() {
    const std::string text = replyTV_->text();
    // A field showing the placeholder counts as nothing typed, and so does a reply that equals it
    // exactly. The field is left as it is after a send.
    if (!notEmpty(text) || text == kPlaceholder) return;
    if (auto owner = delegate.lock()) owner->sendText(text);
}

void QHReplyChatView::textViewDidBeginEditing(ui::TextView& view) {
    if (view.text() == kPlaceholder) view.setText("");
}

void QHReplyChatView::textViewDidEndEditing(ui::TextView& view) {
    if (view.text().empty()) view.setText(kPlaceholder);
}

bool QHReplyChatView::shouldChangeText(ui::TextView&, ui::TextRange, const std::string& replacement) {
    // The return key closes the keyboard once its line break is in: closing first would put
    // the placeholder back and the line break after it.
    if (replacement == "\n") closeAfterChange_ = true;
    // Every change goes in, the line break too.
    return true;
}

void QHReplyChatView::textViewDidChange(ui::TextView& view) {
    if (!closeAfterChange_) return;
    // Cleared before the keyboard closes, so that a further change is not taken for a second
    // return key.
    closeAfterChange_ = false;
    view.resignFirstResponder();
    // Lowers the bar at once, even when the keyboard observers were never added; a later did-hide
    // notice reports 0 again.
    keyBoardFrameChangeToHeight(0);
}
