/*
 * Builds a form of recipient strip, subject field and text box, and publishes the entries as one
 * request. Recipients travel as whole records: the member chooser is handed toArray, the list it
 * returns replaces it, and the label shows the names joined from it. On publishing, checkNotice
 * runs first, then the entries are written into dictionary over the parameters loaded at the
 * start, and team::send takes it from there. publishing_ is raised before sending and lowered by
 * either callback. The text box is read and tested through placeholder_, not directly.
 */
#include "team/QHMyTeamAddTaskController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHMyTeamAddTaskController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("新建任务公告");
    setNavigationBarRightButtonTitle("发布");
    // The base parameters are taken once here; publishing adds its own four keys to the same
    // object, so this has to run before the right button can send anything.
    dictionary = mustParameters();
    const double w = ui::Screen::size().width;
    view()->setBackgroundColor(ui::Color::gray(0.96));
    auto self = std::static_pointer_cast<QHMyTeamAddTaskController>(shared_from_this());

    auto strip = std::make_shared<ui::View>(ui::Rect{0, 74, w, 40});
    strip->setBackgroundColor(ui::Color::white());
    auto caption = std::make_shared<ui::Label>(ui::Rect{10, 5, 55, 30});
    caption->setFont(UIFont::regular(13));
    caption->setTextColor(team::grey(119));
    caption->setText("发送给:");
    strip->addSubview(caption);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{65, 5, w - 110, 30});
    nameLabel->setFont(UIFont::regular(13));
    nameLabel->setTextColor(team::grey(51));
    nameLabel->setNumberOfLines(0);
    strip->addSubview(nameLabel);
    addBtn = std::make_shared<ui::Button>(ui::Rect{w - 40, 5, 30, 30});
    addBtn->setTitle(team::kGlyphAddPerson);
    addBtn->titleLabel()->setFont(UIFont::iconFont(25));
    addBtn->setTitleColor(UIColor::brandBlue());
    // The handlers below hold the page weakly: its view tree owns the button and the gesture, so a
    // strong capture would make a cycle that keeps the page alive.
    std::weak_ptr<QHMyTeamAddTaskController> weak = self;
    addBtn->addTarget([weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->addBtnClick();
    }, ui::TouchUpInside);
    strip->addSubview(addBtn);
    view()->addSubview(strip);

    zhutiTF = std::make_shared<ui::TextField>(ui::Rect{0, 124, w, 40});
    zhutiTF->setBackgroundColor(ui::Color::white());
    zhutiTF->setFont(UIFont::regular(13));
    zhutiTF->setPlaceholder("请输入今日工作主题");
    // An empty view 10 points wide serves as the left margin of the text; with the mode Always it
    // stays there while the field is being edited too.
    zhutiTF->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 40}));
    zhutiTF->setLeftViewMode(ui::TextFieldViewMode::Always);
    zhutiTF->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self);
    view()->addSubview(zhutiTF);

    auto box = std::make_shared<ui::View>(ui::Rect{0, 174, w, 150});
    box->setBackgroundColor(ui::Color::white());
    contentTV = std::make_shared<ui::TextView>();
    contentTV->setFrame({5, 5, w - 10, 140});
    contentTV->setBackgroundColor(ui::Color::clear());
    contentTV->setFont(UIFont::regular(13));
    placeholder_.show(*contentTV);
    contentTV->returnKeyType = ui::ReturnKeyType::Done;
    contentTV->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self);
    box->addSubview(contentTV);
    view()->addSubview(box);

    // A tap beside the text ends the editing, as on the app's other forms: the page comes down
    // from its lift for the keyboard and "发布" is back where it was.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& gesture) {
        if (gesture.state() != ui::GestureState::Ended) return;
        if (auto screen = weak.lock()) screen->view()->endEditing(true);
    });
    // Without this a recognised tap would cancel the touch for the view under it, and the add
    // button could lose its press.
    tap->setCancelsTouchesInView(false);
    // Touches inside the text box are refused, so placing the cursor there does not end the
    // editing. Once the page is gone the answer is no as well.
    tap->shouldReceiveTouch = [weak](const ui::Touch& touch) {
        auto screen = weak.lock();
        return screen && !(touch.view && touch.view->isDescendantOf(screen->contentTV.get()));
    };
    view()->addGestureRecognizer(tap);
}

void QHMyTeamAddTaskController::addBtnClick() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto chooser = std::make_shared<QHMyTeamMemberSelectController>();
    chooser->delegate = std::static_pointer_cast<QHMyTeamMemberSelectControllerDelegate>(
        std::static_pointer_cast<QHMyTeamAddTaskController>(shared_from_this()));
    // The chooser starts from the current recipients, so opening it a second time can build on the
    // earlier choice.
    chooser->memberArray = toArray;
    navigation->pushViewController(chooser, true);
}

// The answer replaces the earlier recipients as a whole and is not merged with them; anything but
// an array counts as nobody chosen. Two members named A and B give "A;B", and a member without a
// name leaves an empty place between the separators.
void QHMyTeamAddTaskController::myTeamMemberSelectController(const Json& members) {
    toArray = members.is_array() ? members : Json::array();
    std::string names;
    for (size_t i = 0; i < toArray.size(); ++i) {
        if (i) names += ";";
        names += strValue(toArray[i], "name").value_or("");
    }
    nameLabel->setText(names);
}

// Members 12 and 34 become the text "[12,34]". The order is that of toArray, and an empty list
// gives "[]", still valid JSON.
std::string QHMyTeamAddTaskController::recipientIds() const {
    Json ids = Json::array();
    for (const auto& member : toArray) ids.push_back(longValue(member, "tm_id"));
    return ids.dump();
}

// The checks run from the top of the form to the bottom and stop at the first failure, so one
// message shows at a time. Recipients are judged by the joined names in the label, not by the size
// of toArray.
std::optional<std::string> QHMyTeamAddTaskController::checkNotice() const {
    if (!notEmpty(nameLabel->text())) return std::string("请选择接收人");
    if (!notEmpty(zhutiTF->text())) return std::string("请输入主题");
    if (placeholder_.isBlank(*contentTV)) return std::string("请输入工作内容");
    return std::nullopt;
}

void QHMyTeamAddTaskController::navigationBarRightButtonPressed(ui::Control*) {
    if (publishing_) return;  // one notice at a time
    if (auto problem = checkNotice()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(*problem, 1.0, view());
        return;
    }
    // Each attempt overwrites the same keys, so a retry after a failure sends what the form holds
    // now and nothing left from the attempt before.
    dictionary["to"] = recipientIds();
    dictionary["subject"] = zhutiTF->text();
    dictionary["content"] = placeholder_.text(*contentTV);
    dictionary["action"] = "add_message";
    publishing_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在发布公告", view());
    std::weak_ptr<QHMyTeamAddTaskController> weak = std::static_pointer_cast<QHMyTeamAddTaskController>(shared_from_this());
    team::send(
        std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
        [weak](const Json&, const Json&) {
            // The page may be closed before the answer arrives; then nothing is left to reset or
            // pop, and the list is not told either.
            auto screen = weak.lock();
            if (!screen) return;
            screen->publishing_ = false;
            auto navigation = screen->navigationController();
            if (auto receiver = screen->delegate.lock()) receiver->myTeamAddTaskControllerRefresh();
            // The word outlives the page, on the screen it returns to, over the spinner of the
            // reload it just started, whose answer leaves it its second.
            if (navigation && navigation->viewControllers().size() > 1) {
                // This page is still on top here, so the one beneath is second from the end: with
                // three pages on the stack, index 1. It has to be looked up before the pop, which
                // shifts the count.
                auto below = navigation->viewControllers()[navigation->viewControllers().size() - 2];
                HdMsgBox::sharedInstance()->showHUDTextOnly("发布成功", 1.0, below->view())->outlivesClearing = true;
            }
            if (navigation) navigation->popViewController(true);
        },
        [weak] {
            // After a failure the page stays open with its entries, and lowering the flag lets the
            // button send again.
            if (auto screen = weak.lock()) screen->publishing_ = false;
        });
}

bool QHMyTeamAddTaskController::textFieldShouldReturn(ui::TextField&) {
    view()->endEditing(true);
    return true;
}

// Lifts the whole page by a fixed amount, not by the keyboard's measured height: a screen 568
// points high moves up 50, one of 480 moves up 100. Only the text box does this; the subject field
// sits higher and leaves the page where it is.
void QHMyTeamAddTaskController::textViewDidBeginEditing(ui::TextView& text) {
    const double screenHeight = ui::Screen::size().height;
    auto root = view();
    const double lift = screenHeight > 500 ? 50 : 100;
    // The animation holds the root view itself, not the page, so it can finish even if the page is
    // released meanwhile.
    ui::animate(0.35, [root, lift] {
        auto frame = root->frame();
        frame.y = -lift;
        root->setFrame(frame);
    });
    placeholder_.didBeginEditing(text);
}

// Undoes the lift by setting y to 0 outright, whichever amount was used, so begin and end need not
// agree on a number.
void QHMyTeamAddTaskController::textViewDidEndEditing(ui::TextView& text) {
    view()->endEditing(true);
    auto root = view();
    ui::animate(0.35, [root] {
        auto frame = root->frame();
        frame.y = 0;
        root->setFrame(frame);
    });
    placeholder_.didEndEditing(text);
}

// placeholder_ alone decides on each change, as it also follows the begin and end of editing and
// so can tell its own text from typed text.
bool QHMyTeamAddTaskController::shouldChangeText(ui::TextView& text, ui::TextRange range, const std::string& replacement) {
    return placeholder_.shouldChangeText(text, range, replacement);
}
