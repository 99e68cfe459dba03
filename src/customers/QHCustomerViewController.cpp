/*
 * Runs a tab of three pages below its own title bar, with an action bar that unfolds from the add
 * button. Title taps and swipes fold the action bar and let the pager turn the page. A chosen
 * action is remembered in selectIndex, because the chooser it opens answers later through a
 * delegate call that needs to know what the customer was picked for. Address book import is a
 * second path: known customers are reduced and handed to the picker, and the contacts it returns
 * are sent as one request, with importing_ keeping a second one out until the first has answered.
 */
#include "customers/QHCustomerViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Status bar of 20 plus a bar of 44; the pages start right below it.
constexpr double kBarHeight = 64;
constexpr double kStatusBar = 20;
// Height left free below the pages.
constexpr double kBottomStrip = 49;
constexpr double kAnimation = 0.35;
constexpr double kActionRightMargin = 20;
constexpr double kImportNoticeSeconds = 1.5;

// A page whose screen is not part of this build: an empty base screen without its own bar.
class BlankPage : public QHBaseViewController {
public:
    // The page sits below this tab's title bar, so a bar of its own would be a second one.
    void viewDidLoad() override {
        QHBaseViewController::viewDidLoad();
        navView->setHidden(true);
    }
};

// Never returns null, so pageContent keeps one page for each title and the indexes of both stay in
// step.
ui::ViewControllerPtr pageNamed(const std::string& className) {
    if (auto page = ui::ScreenRegistry::shared().make(className)) return page;
    return std::make_shared<BlankPage>();
}

// Empty numbers are left out and the rest move up: with only phone1 and phone3 filled, the result
// has two entries and no trace of their keys.
Json numbersOf(const Json& record) {
    Json phones = Json::array();
    for (const char* key : {"phone", "phone1", "phone2", "phone3"}) {
        const std::string number = customers::text(record, key);
        if (notEmpty(number)) phones.push_back(number);
    }
    return phones;
}

}  // namespace

std::shared_ptr<QHCustomerViewController> QHCustomerViewController::self() {
    return std::static_pointer_cast<QHCustomerViewController>(shared_from_this());
}

// The order matters: buildPageBar reads titleArray and fills buttonArray, and the pager is then
// made from those buttons and the pages.
void QHCustomerViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    titleArray = {"客户", "关怀", "附近客户"};
    // The position of an entry is the index that didSelectActionAtIndex switches on, so the two
    // must be changed together.
    actionArray = Json::array({
        {{"img", customers::glyph(0xE64D)}, {"name", "添加客户"}},
        {{"img", customers::glyph(0xE613)}, {"name", "沟通记录"}},
        {{"img", customers::glyph(0xE611)}, {"name", "日程安排"}},
        {{"img", customers::glyph(0xE60E)}, {"name", "发送贺卡"}},
    });
    buildPageBar();

    customersPage = std::make_shared<QHCustomersViewController>();
    customersPage->delegate = std::static_pointer_cast<QHCustomersViewControllerDelegate>(self());
    pageContent = {customersPage, pageNamed("QHRemindCareViewController"), pageNamed("QHNearCustomersViewController")};

    SwipePager::Options options;
    options.duration = kAnimation;
    // The pager's own swipes are off because the recognizers below handle them, which lets
    // handleSwipes fold the action bar before the page turns.
    options.swipes = false;
    options.tagBase = kTitleTagBase;
    pager = SwipePager::make(*this, {0, kBarHeight, screen.width, screen.height - kBarHeight - kBottomStrip},
                             buttonArray, nullptr, pageContent, options);

    // Every switch closes the action bar first; the pager then turns the page.
    std::weak_ptr<QHCustomerViewController> weak = self();
    // Touch down comes before the touch up that completes a tap, so the bar starts to fold first.
    for (const auto& button : buttonArray) {
        button->addTarget([weak](ui::Control&) {
            if (auto tab = weak.lock()) tab->closeActionView();
        }, ui::TouchDown);
    }
    // One recognizer for each direction; the handler learns the direction from its capture.
    for (auto direction : {ui::SwipeLeft, ui::SwipeRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak, direction](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() != ui::GestureState::Ended) return;
            if (auto tab = weak.lock()) tab->handleSwipes(direction);
        });
        swipe->direction = direction;
        view()->addGestureRecognizer(swipe);
    }

    // Starts with no size at the point that will be its top right corner when open. It is added
    // after the pager so that it lies over the pages.
    actionView = QHActionView::make({screen.width - kActionRightMargin, kBarHeight + 1, 0, 0}, actionArray);
    actionView->delegate = std::static_pointer_cast<QHActionViewDelegate>(self());
    view()->addSubview(actionView);
}

// Puts the titles in the strip between the back button (70) and the add button (44). On a screen
// 320 wide the strip is 206 and each of the three titles gets about 68.7.
void QHCustomerViewController::buildPageBar() {
    const double width = ui::Screen::size().width;
    // The base class's left button gives way to the back button made here.
    navBarLeftBtn->setHidden(true);
    std::weak_ptr<QHCustomerViewController> weak = self();

    auto back = std::make_shared<ui::Button>(ui::Rect{0, kStatusBar, 70, 44});
    back->setBackgroundColor(ui::Color::clear());
    back->setImage(render::Image::named("navBar_back"));
    back->setAccessibilityIdentifier("back");
    back->addTarget([weak](ui::Control&) { if (auto tab = weak.lock()) tab->mynavigationBarLeftButtonPressed(); },
                    ui::TouchUpInside);
    navView->addSubview(back);

    addButton = std::make_shared<ui::Button>(ui::Rect{width - 44, kStatusBar, 44, 44});
    addButton->setBackgroundColor(ui::Color::clear());
    addButton->setTitle(customers::glyph(0xE64F));
    addButton->titleLabel()->setFont(UIFont::iconFont(17));
    addButton->setTitleColor(ui::Color::white());
    addButton->addTarget([weak](ui::Control&) { if (auto tab = weak.lock()) tab->addButtonClick(); }, ui::TouchUpInside);
    navView->addSubview(addButton);

    const double stripWidth = width - 70 - 44;
    topView = std::make_shared<ui::View>(ui::Rect{70, kStatusBar + (44 - 35) / 2.0, stripWidth, 35});
    topView->setBackgroundColor(ui::Color::clear());
    navView->addSubview(topView);
    const double buttonWidth = stripWidth / double(titleArray.size());
    for (size_t i = 0; i < titleArray.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{buttonWidth * double(i), 0, buttonWidth, 35});
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(titleArray[i]);
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitleColor(UIColor::colorWithHexString("B9C5CC"));
        button->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        // Tags count up from the base, so subtracting it gives the page index, as buttonClick
        // does.
        button->setTag(kTitleTagBase + int64_t(i));
        topView->addSubview(button);
        buttonArray.push_back(button);
    }
}

void QHCustomerViewController::loadView() {
    std::weak_ptr<QHCustomerViewController> weak = self();
    // Escape closes the open action bar, as a switch of page does.
    loadViewHearingKeys([weak](const ui::KeyPress& press) {
        auto tab = weak.lock();
        // The key counts as handled only if it folded an open bar; otherwise the handler reports
        // false.
        if (!tab || press.key != ui::Key::Escape || press.control || !tab->isOpenActionView) return false;
        tab->closeActionView();
        return true;
    });
}

// Folds the bar whenever the tab is covered or left, so it is not found open on return. The
// greeting action relies on this, as it pushes its screen without folding the bar itself.
void QHCustomerViewController::viewDidDisappear(bool animated) {
    QHBaseViewController::viewDidDisappear(animated);
    closeActionView();
}

// --- Page bar

void QHCustomerViewController::mynavigationBarLeftButtonPressed() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// The programmatic counterpart of a title tap: it takes a button's tag, not a page index.
void QHCustomerViewController::buttonClick(int64_t tag) {
    closeActionView();
    pager->selectByTap(tag - kTitleTagBase);
}

void QHCustomerViewController::handleSwipes(ui::SwipeDirection direction) {
    closeActionView();
    pager->swipe(direction);
}

// The flag flips before the animation starts, so a second tap during it reverses the movement.
void QHCustomerViewController::addButtonClick() {
    isOpenActionView = !isOpenActionView;
    animateActionView(isOpenActionView);
}

// Does nothing when the bar is already folded, so callers need not check and no needless animation
// runs.
void QHCustomerViewController::closeActionView() {
    if (!isOpenActionView) return;
    isOpenActionView = false;
    animateActionView(false);
}

// The right edge stays 20 from the screen's edge in both states: the bar grows to the left and
// downwards from that corner, and shrinks back into it.
void QHCustomerViewController::animateActionView(bool open) {
    const double width = ui::Screen::size().width;
    const ui::Rect frame = open ? ui::Rect{width - kActionRightMargin - QHActionView::kItemWidth, kBarHeight + 1,
                                           QHActionView::kItemWidth, QHActionView::viewForHeight(actionArray)}
                                : ui::Rect{width - kActionRightMargin, kBarHeight + 1, 0, 0};
    // The animation holds the bar itself, so it needs nothing from the controller.
    auto bar = actionView;
    ui::animate(kAnimation, [bar, frame] { bar->setFrame(frame); });
}

// --- The actions

void QHCustomerViewController::didSelectActionAtIndex(int64_t index) {
    selectIndex = index;
    std::weak_ptr<QHCustomerViewController> weak = self();
    // The tab may have closed the bar already as the chooser covered it; this never reopens it.
    auto closeAfter = [weak] {
        if (auto tab = weak.lock()) tab->closeActionView();
    };
    switch (index) {
        case 0: {
            auto chooser = std::make_shared<QHPersonAddTypeViewController>();
            chooser->delegate = std::static_pointer_cast<QHPersonAddTypeViewControllerDelegate>(self());
            presentViewController(std::make_shared<ui::NavigationController>(chooser), true, closeAfter);
            break;
        }
        case 1:
        // Both actions need a customer first and share this chooser; selectIndex tells them apart
        // afterwards.
        case 2: {
            auto chooser = std::make_shared<QHChooseCustomerViewController>();
            chooser->delegate = std::static_pointer_cast<QHChooseCustomerViewControllerDelegate>(self());
            presentViewController(chooser, true, closeAfter);
            break;
        }
        case 3:
            QHHelper::pushScreenNamed("QHGreetingViewController", navigationController());
            break;
        default:
            break;
    }
}

// Type 1 opens the entry form; every other value goes to the address book.
void QHCustomerViewController::didSelectedPersonAddType(int64_t type) {
    if (type == 1) {
        QHHelper::pushScreenNamed("QHAddCustomerInfoViewController", navigationController());
        return;
    }
    auto picker = ui::ScreenRegistry::shared().make("QHMyTeamAddressBookController");
    // Unlike pageNamed there is no blank substitute: without a registered screen nothing opens.
    if (!picker) return;
    // The known customers are set before the screen is pushed. A null list is not passed on, but
    // an empty array is.
    if (!customerArray.is_null()) setScreenValue(picker, "memberArray", customerArray);
    // The registry returns a general controller, so the cast finds out whether this screen accepts
    // a delegate; if not, it opens without one.
    if (auto taker = std::dynamic_pointer_cast<QHMyTeamAddressBookDelegateTaker>(picker))
        taker->setAddressBookDelegate(std::static_pointer_cast<QHMyTeamAddressBookControllerDelegate>(self()));
    customers::pushScreen(picker, navigationController());
}

// Passes the record to the form that belongs to the remembered action. With any other selectIndex
// the choice has no effect.
void QHCustomerViewController::didSelectedCustomerWith(const Json& record) {
    if (selectIndex == 1)
        QHHelper::pushScreenNamed("QHAddTalkInfoViewController", navigationController(), {{"userDict", record}});
    else if (selectIndex == 2)
        QHHelper::pushScreenNamed("QHAddCalendarViewController", navigationController(), {{"userDict", record}});
}

// Keeps a small form of each customer for the address book picker, with the phone keys gathered
// into one array. Each call replaces the whole list, and input that is not an array leaves it
// empty.
void QHCustomerViewController::didGetCustomersInfo(const Json& records) {
    Json reduced = Json::array();
    for (const auto& record : records.is_array() ? records : Json::array()) {
        reduced.push_back({{"name", customers::text(record, "name")},
                           {"avatar", customers::firstPhotoUrl(record)},
                           {"phone", numbersOf(record)}});
    }
    customerArray = std::move(reduced);
}

// Reverses the shape used by didGetCustomersInfo: each contact's array of numbers is spread over
// the separate phone keys. All contacts go out in a single request, and a call during a running
// import is ignored.
void QHCustomerViewController::myTeamAddressBookControllerrRefresh(const Json& contacts) {
    if (importing_) return;
    Json people = Json::array();
    const std::string today = getDateString(core::now());
    for (const auto& contact : contacts.is_array() ? contacts : Json::array()) {
        // Each imported person gets today's date as birthday, whatever the contact holds.
        Json person = {{"name", customers::text(contact, "name")}, {"birthday", today}};
        const Json numbers = arrayValue(contact, "phone");
        const char* keys[] = {"phone", "phone1", "phone2", "phone3"};
        size_t next = 0;
        for (const auto& number : numbers.is_array() ? numbers : Json::array()) {
            // There are four keys, so further numbers are dropped; without this stop the index
            // would run past the array.
            if (next == 4) break;
            auto text = json_convert::toText(number);
            // A number that gives no text uses up no key: if the second of three fails, the third
            // is stored as phone1.
            if (!text) continue;
            person[keys[next++]] = *text;
        }
        people.push_back(std::move(person));
    }
    Json parameters = mustParameters();
    parameters["action"] = "add";
    // The list travels as JSON text in one parameter, and as an empty list if it cannot be
    // written.
    parameters["Object"] = JsonData::jsonStringForObj(people).value_or("[]");
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在导入客户信息", view());
    // Set before the request starts, so that an answer, however early, is what clears it.
    importing_ = true;
    std::weak_ptr<QHCustomerViewController> weak = self();
    (void)HTTPManager::address_bookv5(
        parameters,
        [weak](bool, const api::Message&, const Json&) {
            auto tab = weak.lock();
            if (!tab) return;
            tab->importing_ = false;
            // The loading notice goes first; hiding all notices after showing the success text
            // would remove that too.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(tab->view());
            // Tells whoever observes this name that customers were added, so this class needs no
            // link to them.
            core::NotificationCenter::defaultCenter().post("NSNotification_Customer_AddSuccess");
            HdMsgBox::sharedInstance()->showHUDTextOnly("客户信息导入成功", kImportNoticeSeconds, tab->view());
        },
        [weak](bool, const api::Message& message) {
            auto tab = weak.lock();
            if (!tab) return;
            // Cleared on failure as well, or no further import could start from this tab.
            tab->importing_ = false;
            tab->showHttpRequestFailMessage(message);
        });
}
