/*
 * Runs a date sheet that reports to its delegate and leaves closing to its owner. Button clicks
 * and the Escape and Return keys end in the same two methods, which call the delegate but do not
 * move the sheet. slide and isUp both measure from restingY, so they agree on where down is.
 */
#include "foundation/DataPickerView.h"

#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
constexpr double kSlide = 0.35;
}  // namespace

std::shared_ptr<DataPickerView> DataPickerView::make(const ui::Rect& frame) {
    auto view = std::make_shared<DataPickerView>(Passkey{}, frame);
    // build needs weak_from_this, which is empty until a shared_ptr owns the view, so it cannot
    // run in the constructor.
    view->build();
    return view;
}

DataPickerView::DataPickerView(Passkey, const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::rgb(0xcbcbcb));
}

void DataPickerView::build() {
    // The sheet owns its buttons and they keep these handlers, so a strong pointer here would form
    // a cycle and the sheet would never be freed.
    std::weak_ptr<View> weak = weak_from_this();
    auto on = [weak](void (DataPickerView::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto self = std::static_pointer_cast<DataPickerView>(weak.lock())) ((*self).*action)();
        };
    };
    auto makeButton = [&](const ui::Rect& rect, const char* title) {
        auto button = std::make_shared<ui::Button>(rect);
        button->setTitle(std::string(title));
        button->setTitleColor(ui::Color::rgb(0x0000ff));
        addSubview(button);
        return button;
    };
    cancelButton_ = makeButton({0, 0, 60, 40}, "取消");
    cancelButton_->addTarget(on(&DataPickerView::cancelBtnClick), ui::TouchUpInside);
    // Placed once from the frame given to make: a width of 320 puts the button at x = 260, and a
    // later resize here does not move it.
    submitButton_ = makeButton({frame().width - 60, 0, 60, 40}, "确定");
    submitButton_->addTarget(on(&DataPickerView::submitBtnClick), ui::TouchUpInside);

    // The wheels start below the 40-high button row and end at y = 256, the height a sheet needs
    // to show them whole.
    datePicker = std::make_shared<ui::DatePicker>(ui::Rect{0, 40, ui::Screen::size().width, 216});
    datePicker->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
    datePicker->setDate(core::now());
    addSubview(datePicker);
}

void DataPickerView::cancelBtnClick() {
    if (auto d = delegate.lock()) d->dataPickerViewcancelBtnClick();
}

std::string DataPickerView::selectedDateText() const {
    const bool time = datePicker->datePickerMode == ui::DatePickerMode::Time;
    return core::formatDate(datePicker->date(), time ? "HH:mm" : "yyyy-MM-dd");
}

void DataPickerView::submitBtnClick() {
    // The text is made at the click, from the picker's mode and date at that moment; with the
    // delegate gone nothing happens.
    if (auto d = delegate.lock()) d->dataPickerViewSelectDate(selectedDateText());
}

double DataPickerView::restingY() const {
    auto holder = superview();
    return holder ? holder->bounds().height : ui::Screen::size().height;
}

void DataPickerView::slide(bool up, std::function<void()> done) {
    auto self = shared_from_this();
    if (up) {
        if (auto shown = window()) shown->endEditing(true);
        if (auto holder = superview()) holder->bringSubviewToFront(self);
    }
    ui::Rect target = frame();
    // In a holder 667 high, a sheet of 256 goes up to y = 411 and down to y = 667.
    target.y = restingY() - (up ? target.height : 0);
    std::weak_ptr<View> weak = self;
    ui::animate(
        kSlide,
        [weak, target] {
            // The animation does not keep the sheet alive; if it is gone, the move is skipped.
            if (auto sheet = weak.lock()) sheet->setFrame(target);
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

bool DataPickerView::isUp() const { return frame().y < restingY(); }

bool DataPickerView::keyPressed(const ui::KeyPress& press) {
    // Combinations with Control are left unhandled.
    if (press.control) return false;
    if (press.key == ui::Key::Escape) {
        cancelBtnClick();
        return true;
    }
    if (press.key == ui::Key::Return) {
        submitBtnClick();
        return true;
    }
    return false;
}
