// The drivers on a small real screen: finding, tapping, typing, and what they refuse.
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Driver.h"

using namespace ui;

namespace {

// A login-like screen: a phone field limited to 11 digits and a button that pushes a page.
class SampleScreen : public ViewController, public TextFieldDelegate {
public:
    void viewDidLoad() override {
        phone = make<TextField>(Rect{20, 100, 335, 44});
        phone->setPlaceholder("请输入手机号");
        phone->keyboardType = KeyboardType::NumberPad;
        view()->addSubview(phone);
        auto button = make<Button>(Rect{20, 200, 335, 44});
        button->setTitle("登录");
        // The controller owns the view, which keeps the button and its handler. A strong pointer
        // captured here would close that loop and keep the screen alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addTarget(
            [weak](Control&) {
                auto self = std::static_pointer_cast<SampleScreen>(weak.lock());
                if (!self) return;
                auto next = std::make_shared<ViewController>();
                next->setTitle("首页");
                self->navigationController()->pushViewController(next, true);
            },
            TouchUpInside);
        view()->addSubview(button);
        auto hidden = make<Label>(Rect{0, 300, 100, 20});
        hidden->setText("看不见");
        hidden->setHidden(true);
        view()->addSubview(hidden);
    }
    // Judges the text as it would be after the edit, in UTF-16 units: current length minus the
    // replaced range plus the new string. With 11 digits present, inserting one gives 11 - 0 + 1 =
    // 12 and is refused. Deleting two passes an empty string, which holds no non-digit, and gives
    // 9.
    bool shouldChangeCharacters(TextField& f, TextRange range, const std::string& s) override {
        if (s.find_first_not_of("0123456789") != std::string::npos) return false;
        return utf16Length(f.text()) - range.length + utf16Length(s) <= 11;
    }
    std::shared_ptr<TextField> phone;
};

}  // namespace

TEST(Driver, UsesAScreenAsAPersonWould) {
    core::RunLoop::main().useVirtualClock();
    auto sample = std::make_shared<SampleScreen>();
    auto nav = std::make_shared<NavigationController>(sample);
    test::showInWindow(nav);
    // The field exists only once viewDidLoad has run, so this has to follow showInWindow.
    sample->phone->delegate = std::static_pointer_cast<SampleScreen>(sample);

    EXPECT_EQ(test::visibleController(), sample);
    EXPECT_EQ(test::findByText("请输入手机号"), sample->phone);
    EXPECT_EQ(test::findByText("看不见"), nullptr);
    EXPECT_EQ(test::findByClass("UIButton"), test::findByText("登录"));

    EXPECT_FALSE(test::type(sample->phone, "138a"));  // the letter is refused
    EXPECT_EQ(sample->phone->text(), "138");
    // Nine digits arrive after "138". The first eight bring the text to 11 and stay, the ninth is
    // refused, and that one refusal makes the whole call return false.
    EXPECT_FALSE(test::type(sample->phone, "001380000"));  // only 8 more fit
    EXPECT_EQ(sample->phone->text(), "13800138000");
    // Leaves nine digits, so pasting "12" fills the field exactly and one more digit would make
    // twelve.
    EXPECT_TRUE(test::deleteBackward(sample->phone, 2));
    EXPECT_TRUE(test::paste(sample->phone, "12"));
    EXPECT_FALSE(test::paste(sample->phone, "1"));
    EXPECT_EQ(sample->phone->text(), "13800138012");

    EXPECT_TRUE(test::tapText("登录"));
    // The push is animated, so it has to finish before the new page is checked.
    test::settle();
    EXPECT_EQ(test::visibleController()->title(), "首页");
    // The pushed page covers the old one: its button can no longer be found or tapped.
    EXPECT_EQ(test::findByText("登录"), nullptr);
    // The test still holds the field, so the refusal comes from its being covered, not from a
    // missing view.
    EXPECT_FALSE(test::tap(sample->phone));
}
