#include "foundation/QHReadReplyView.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Text.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/NSStringAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::string counterText(size_t count, int64_t max) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d/%d", int(count), int(max));
    return buffer;
}

// What a limit of `count` characters says: "最多输入N个字".
std::string limitText(int64_t count) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "最多输入%d个字", int(count));
    return buffer;
}

// Empty for sending: nothing, or nothing but spaces (line ends are content).
bool isBlankForSending(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

std::shared_ptr<QHReadReplyView> QHReadReplyView::make(const ui::Rect& frame, int64_t maxTextCount) {
    auto view = std::make_shared<QHReadReplyView>(Passkey{}, frame, maxTextCount);
    view->build();
    return view;
}

QHReadReplyView::QHReadReplyView(Passkey, const ui::Rect& frame, int64_t maxTextCount)
    : View(frame), maxCount_(maxTextCount) {
    setBackgroundColor(ui::Color::white());
}

void QHReadReplyView::build() {
    const double w = bounds().width, h = bounds().height;
    std::weak_ptr<View> weak = weak_from_this();
    auto on = [weak](void (QHReadReplyView::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto self = std::static_pointer_cast<QHReadReplyView>(weak.lock())) ((*self).*action)();
        };
    };

    auto makeButton = [&](const ui::Rect& frame, const char* title) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitleColor(UIColor::black05());
        addSubview(button);
        return button;
    };
    cancelButton_ = makeButton({0, 0, 80, 40}, "取消");
    cancelButton_->addTarget(on(&QHReadReplyView::cancleBtnClick), ui::TouchUpInside);
    sendButton_ = makeButton({w - 80, 0, 80, 40}, "发表");
    sendButton_->addTarget(on(&QHReadReplyView::submitBtnClick), ui::TouchUpInside);

    editView_ = std::make_shared<ui::TextView>(ui::Rect{20, 40, w - 40, h - 70});
    editView_->setBackgroundColor(ui::Color::clear());
    editView_->setFont(UIFont::regular(15));
    editView_->setTextColor(UIColor::black95());
    editView_->setText(kPlaceholder);
    editView_->returnKeyType = ui::ReturnKeyType::Done;
    // The box is its text area's delegate; the alias shares the box's lifetime.
    editView_->delegate = std::shared_ptr<ui::TextViewDelegate>(shared_from_this(), this);
    addSubview(editView_);

    countLabel_ = std::make_shared<ui::Label>(ui::Rect{20, h - 30, w - 40, 30});
    countLabel_->setBackgroundColor(ui::Color::clear());
    countLabel_->setFont(UIFont::regular(12));
    countLabel_->setTextColor(UIColor::black95());
    countLabel_->setTextAlignment(ui::TextAlignment::Right);
    countLabel_->setText(counterText(0, maxCount_));
    addSubview(countLabel_);

    addKeyBordObserveNotification();
}

void QHReadReplyView::addKeyBordObserveNotification() {
    textObserver_.reset();
    std::weak_ptr<View> weak = weak_from_this();
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            auto self = std::static_pointer_cast<QHReadReplyView>(weak.lock());
            // Only this box's own text counts; other text views of the app are not its business.
            if (self && ui::isNotificationFrom(note.object, self->editView_.get())) self->getTextViewText();
        });
}

void QHReadReplyView::removeKeyBordObserveNotification() { textObserver_.reset(); }

void QHReadReplyView::getTextViewText() { setCount(core::utf16Length(editView_->text())); }

void QHReadReplyView::setCount(size_t count) { countLabel_->setText(counterText(count, maxCount_)); }

void QHReadReplyView::moveTo(double y) {
    std::weak_ptr<View> weak = weak_from_this();
    ui::animate(kMoveDuration, [weak, y] {
        if (auto self = weak.lock()) {
            ui::Rect f = self->frame();
            f.y = y;
            self->setFrame(f);
        }
    });
}

void QHReadReplyView::keybordDismiss() {
    editView_->resignFirstResponder();
    moveTo((ui::Screen::size().height - bounds().height) * 0.5);
}

void QHReadReplyView::textViewDidBeginEditing(ui::TextView&) {
    if (editView_->text() == kPlaceholder) {
        editView_->setText("");
        setCount(0);
    }
    moveTo(ui::Screen::size().height - kKeyboardHeight - bounds().height);
}

void QHReadReplyView::textViewDidEndEditing(ui::TextView&) {
    if (editView_->text().empty()) editView_->setText(kPlaceholder);
    keybordDismiss();
}

bool QHReadReplyView::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    // The return key takes the keyboard down once its line feed is in the text, so an empty
    // text does not get its prompt back with a line feed in front of it.
    if (replacement == "\n") resignAfterChange_ = true;

    const std::string& old = view.text();
    std::string result = ui::replaceRange(old, range, replacement);
    if (range.length == 0 && core::utf16Length(result) > kMaxEditLength) {
        // A plain insertion (typed or pasted at the caret) that would take the text past the
        // box's most is refused whole, and the box names the one limit it shows, the one for
        // sending; a change over a selection is held to no length, so no typed text is ever cut.
        if (resignAfterChange_) {
            resignAfterChange_ = false;
            view.resignFirstResponder();
        }
        if (auto window = view.window()) ui::ProgressHUD::showNotice(window, limitText(maxCount_));
        return false;
    }
    setCount(core::utf16Length(NSString::trim(result)));
    return true;
}

void QHReadReplyView::textViewDidChange(ui::TextView& view) {
    if (!resignAfterChange_) return;
    resignAfterChange_ = false;
    view.resignFirstResponder();
}

void QHReadReplyView::showAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>{},
                                                 std::string("确定"));
    alert->show();
}

void QHReadReplyView::submitBtnClick() {
    const std::string text = editView_->text();
    if (isBlankForSending(text) || text == kPlaceholder) {
        showAlert("内容不能为空");
        return;
    }
    if (int64_t(core::utf16Length(text)) > maxCount_) {
        showAlert(limitText(maxCount_));
        return;
    }
    auto keep = shared_from_this();
    keybordDismiss();
    if (auto d = delegate.lock()) d->didFinishReadReplyAction(true, text);
    editView_->setText(kPlaceholder);
}

bool QHReadReplyView::keyPressed(const ui::KeyPress& press) {
    if (press.key != ui::Key::Escape) return false;
    cancleBtnClick();
    return true;
}

void QHReadReplyView::cancleBtnClick() {
    auto keep = shared_from_this();
    keybordDismiss();
    if (auto d = delegate.lock()) d->didFinishReadReplyAction(false, "");
}
