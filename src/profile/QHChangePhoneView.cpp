/*
 * Builds a panel for a phone number and a code, requests the code from the server and counts down
 * the wait until the next request. The panel has to come from make, because the constructor adds
 * no fields and the other methods use them. A successful request starts a repeating timer that
 * calls updateTimes until stopCountdown restores the button. Submitting and cancelling both stop
 * the countdown and then call the owner, which has to do the saving and the dismissing.
 */
#include "profile/QHChangePhoneView.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/AppDelegate.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Returns nothing, so a void method can report a problem and leave in one statement.
void tell(const std::string& message) {
    std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}

std::shared_ptr<ui::View> line(const ui::Rect& frame, const ui::Color& colour) {
    auto made = std::make_shared<ui::View>(frame);
    made->setBackgroundColor(colour);
    return made;
}

}  // namespace

QHChangePhoneView::QHChangePhoneView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<QHChangePhoneView> QHChangePhoneView::make(const ui::Rect& frame) {
    auto view = std::make_shared<QHChangePhoneView>(frame);
    const double w = frame.width, h = frame.height;
    const auto accent = UIColor::colorWithRedi(51, 181, 229);
    const auto font = [](double size) { return ui::Font::named(UIFont::kAppFontName, size); };
    view->setBackgroundColor(ui::Color::white());
    view->titleLabel = std::make_shared<ui::Label>(ui::Rect{15, 0, w - 30, 50});
    view->titleLabel->setFont(font(15));
    view->titleLabel->setTextColor(accent);
    view->addSubview(view->titleLabel);
    view->addSubview(line({0, 50, w, 1}, accent));

    // The handlers are stored in buttons that the view itself holds; a strong pointer in them
    // would form a cycle and the view would never be freed.
    std::weak_ptr<QHChangePhoneView> weak = view;
    view->phoneTF = std::make_shared<ui::TextField>(ui::Rect{15, 51, w - 30, 50});
    view->phoneTF->setFont(font(14));
    // Both fields take an ordinary keyboard: a number is sent as typed ("+852 9123 4567" too),
    // and only an empty one (after removing spaces) is refused.
    view->phoneTF->returnKeyType = ui::ReturnKeyType::Done;
    view->phoneTF->delegate = std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<ui::TextFieldDelegate>(view));
    view->addSubview(view->phoneTF);
    view->addSubview(line({0, 101, w, 0.5}, UIColor::colorWithRedi(229, 229, 229)));
    view->codeTF = std::make_shared<ui::TextField>(ui::Rect{15, 102, w - 120, 50});
    view->codeTF->setFont(font(14));
    view->codeTF->setPlaceholder("输入验证码(4位)");
    view->codeTF->returnKeyType = ui::ReturnKeyType::Done;
    view->codeTF->delegate = view->phoneTF->delegate;
    view->addSubview(view->codeTF);
    // The code field and this button meet without overlapping: with a width of 300 the field runs
    // from 15 to 195 and the button from 195 to 285.
    view->codeBtn = std::make_shared<ui::Button>(ui::Rect{w - 15 - 90, 107, 90, 40});
    view->codeBtn->setBackgroundColor(UIColor::brandBlue());
    view->codeBtn->setTitle("获取验证码");
    view->codeBtn->setTitleColor(ui::Color::white());
    view->codeBtn->titleLabel()->setFont(font(14));
    view->codeBtn->setCornerRadius(3);
    view->codeBtn->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->getCodeBtnClick();
        },
        ui::TouchUpInside);
    view->addSubview(view->codeBtn);

    view->addSubview(line({0, h - 50, w, 0.5}, UIColor::colorWithRedi(229, 229, 229)));
    view->addSubview(line({w / 2, h - 50, 0.5, 50}, UIColor::colorWithRedi(229, 229, 229)));
    // Takes the method as a member pointer, so both bottom buttons share one handler that first
    // checks that the view still exists.
    auto button = [&](const std::string& title, double x, void (QHChangePhoneView::*method)()) {
        auto made = std::make_shared<ui::Button>(ui::Rect{x, h - 50, w / 2, 50});
        made->setTitle(title);
        made->setTitleColor(ui::Color::black());
        made->titleLabel()->setFont(font(13));
        made->addTarget(
            [weak, method](ui::Control&) {
                if (auto self = weak.lock()) ((*self).*method)();
            },
            ui::TouchUpInside);
        view->addSubview(made);
    };
    button("取消", 0, &QHChangePhoneView::cancelBtnClick);
    button("确定", w / 2, &QHChangePhoneView::submitBtnClick);
    // Has to come after the label and both fields are created, since it writes to all of them.
    view->setPhoneType(0);
    return view;
}

// Type 0 asks for the main number and any other value for the spare one. Both fields are cleared,
// so nothing typed for one kind is submitted as the other.
void QHChangePhoneView::setPhoneType(int64_t phoneType) {
    type = phoneType;
    titleLabel->setText(type == 0 ? "修改手机号:" : "备用手机号:");
    phoneTF->setPlaceholder(type == 0 ? "请输入手机号" : "请输入备用手机号");
    reset();
}

// Clears the text only; a running countdown goes on until stopCountdown is called.
void QHChangePhoneView::reset() {
    phoneTF->setText("");
    codeTF->setText("");
}

void QHChangePhoneView::getCodeBtnClick() {
    // One code request at a time, and none while the countdown runs.
    if (codeRequestRunning_ || timer) return;
    if (!notEmpty(phoneTF->text())) return tell("请输入手机号 ");
    Json parameters = currentUser()->mustParameters();
    parameters["phone"] = phoneTF->text();
    // Set before the request goes out, so that an answer arriving during the call can still clear
    // it; set afterwards, it would stay on and block later requests.
    codeRequestRunning_ = true;
    // The answer can arrive after the panel is gone, in which case both callbacks do nothing.
    std::weak_ptr<QHChangePhoneView> weak = std::static_pointer_cast<QHChangePhoneView>(shared_from_this());
    (void)HTTPManager::modify_vcode(
        parameters,
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->codeRequestRunning_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly("验证码已发送,请注意查收", 2, self->shared_from_this());
            // Shows the full wait at once, because the first tick comes a second later: with time
            // at 60 the title starts at 60s and then turns to 59s.
            self->codeBtn->setTitle(std::to_string(self->time) + "s重新获取");
            self->codeBtn->setBackgroundColor(ui::Color::lightGray());
            self->updateTime();
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // A failed request starts no countdown, so the user can ask again at once.
            self->codeRequestRunning_ = false;
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->shared_from_this());
        });
}

void QHChangePhoneView::updateTime() {
    std::weak_ptr<QHChangePhoneView> weak = std::static_pointer_cast<QHChangePhoneView>(shared_from_this());
    timer = core::Timer::scheduled(1.0, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->updateTimes();
    });
}

// Counting from 60, the first 59 ticks bring the title down to 1s and the 60th ends the countdown,
// so 0s is never shown.
void QHChangePhoneView::updateTimes() {
    if (time > 1) {
        --time;
        codeBtn->setTitle(std::to_string(time) + "s重新获取");
        return;
    }
    stopCountdown();
}

void QHChangePhoneView::stopCountdown() {
    // getCodeBtnClick refuses while the timer tests true, so the timer has to be ended here and
    // not just the title restored. Submit and cancel also come through here when no countdown is
    // running.
    timer.invalidate();
    codeBtn->setTitle("获取验证码");
    codeBtn->setBackgroundColor(UIColor::brandBlue());
    // A later countdown starts from a full minute again.
    time = 60;
}

void QHChangePhoneView::submitBtnClick() {
    if (!notEmpty(phoneTF->text())) return tell("请输入手机号");
    if (!notEmpty(codeTF->text())) return tell("请填写您收到的验证码");
    // Reached only when both fields are filled; a refused submit leaves the countdown running. The
    // fields keep their text here, unlike on cancel, and the type tells the owner which number was
    // entered.
    stopCountdown();
    if (auto target = owner()) target->didSubmitChangePhoneView(phoneTF->text(), codeTF->text(), type);
}

void QHChangePhoneView::cancelBtnClick() {
    stopCountdown();
    reset();
    if (auto target = owner()) target->dismissChangePhoneView();
}

void QHChangePhoneView::textFieldDidBeginEditing(ui::TextField& field) {
    // A panel at least 500 high asks for no move. A lower one passes 30 for the phone field and 50
    // for the code field, which sits further down.
    if (frame().height >= 500) return;
    if (auto target = owner()) target->changePhoneViewShouldMove(&field == phoneTF.get() ? 30 : 50);
}

bool QHChangePhoneView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    // Sent whatever the panel's height, so the owner can get a restore that no move came before.
    if (auto target = owner()) target->changePhoneViewShouldRestore();
    return true;
}
