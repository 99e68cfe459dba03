#pragma once
// The date sheet of the forms: "取消" and "确定" over a date picker. It hands the picked date
// back as text ("HH:mm" in time mode, "yyyy-MM-dd" otherwise); the caller places and removes it.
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

private:
    void build();
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Button> submitButton_;
};
