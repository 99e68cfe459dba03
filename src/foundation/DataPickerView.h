#pragma once
// The date sheet of the forms: "取消" and "确定" over a date picker. It hands the picked date
// back as text ("HH:mm" in time mode, "yyyy-MM-dd" otherwise). The caller adds it to its view,
// just below the bottom edge, and slides it up and down.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class DatePicker;
}  // namespace ui

class DataPickerViewDelegate {
public:
    virtual ~DataPickerViewDelegate() = default;
    virtual void dataPickerViewSelectDate(const std::string& date) = 0;
    virtual void dataPickerViewcancelBtnClick() = 0;
};

class DataPickerView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<DataPickerView> make(const ui::Rect& frame);
    DataPickerView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "DataPickerView"; }

    // Set to now; the caller chooses its mode and limits.
    std::shared_ptr<ui::DatePicker> datePicker;
    std::weak_ptr<DataPickerViewDelegate> delegate;
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }

    void cancelBtnClick();
    void submitBtnClick();
    // The picked date as the delegate hears it.
    std::string selectedDateText() const;

    // Slides the sheet up in 0.35 seconds to stand at the bottom of the view that holds it, in
    // front of its other views, or back down to rest just below that bottom; `done` runs once
    // it is there. Going up ends all editing in the window first, so what is typed reaches no
    // field behind the sheet and the arrow keys turn the wheels.
    void slide(bool up, std::function<void()> done = {});
    // Up, or on its way up.
    bool isUp() const;

    // Escape is "取消" and Return "确定", as a click on them.
    bool keyPressed(const ui::KeyPress& press) override;

private:
    void build();
    // Where the sheet's top rests when down: the bottom of the view that holds it.
    double restingY() const;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Button> submitButton_;
};
