#pragma once
// One skin large: its name, a line with its price or state and validity, the full picture, the
// description, and one button that buys the skin, applies it, or shows it is in use.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "microsite/QHBuySkinViewController.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

class QHSkinPreViewViewController : public QHBaseViewController,
                                    public QHBuySkinViewControllerDelegate,
                                    public QHScreenValues {
public:
    const char* className() const override { return "QHSkinPreViewViewController"; }

    // What the button does for a record.
    enum class Action { None, Buy, Use, InUse };
    static Action actionFor(const Json& record);
    static std::string titleFor(Action action);

    // The record as given (set before the push) and the screen's own copy, made at load.
    Json dict;
    Json dictionary;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Button> actionBtn;

    // Sets the button's title and action from the copy.
    void refreshAction();
    void buySkin();
    void nowUse();
    void changeMySkinByThemeId(int64_t themeId);

    // QHBuySkinViewControllerDelegate
    void buySkinSuccess() override;
    // QHScreenValues: "dict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void updateMessage();
};
