/*
 * Builds the bar in viewDidLoad and decides in viewWillAppear, from the navigation stack and what
 * the screen draws, whether a back control has to be added. A photo travels from openImagePicker
 * through the sheet's answer, showImagePicker and PickerDelegate to imagePicked, which saves it
 * and calls imagePickDone. Button actions, delayed calls and the picker's adapter hold the screen
 * weakly, so they neither keep it alive nor run on it once it is gone. The functions at the end
 * reduce a record's name to the one letter that lists sort and group by.
 */
#include "foundation/QHBaseViewController.h"

#include <algorithm>

#include <cctype>
#include <functional>

#include "foundation/AppDelegateBase.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/Pinyin.h"
#include "platform/core/AppHome.h"
#include "platform/core/Device.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIImageExtensions.h"

namespace {

// The bar's fixed measures.
constexpr double kBarHeight = 64;
constexpr double kStatusBarHeight = 20;
constexpr double kBarButtonWidth = 70;
constexpr double kBarButtonHeight = 44;
// The reading tab of the main tab bar.
constexpr int64_t kReadingTab = 1;
// How long the request-failure text stays.
constexpr double kFailMessageDuration = 2.0;

const char* const kBarFont = "FZLanTingHeiS-R-GB";


// Before a key window exists the default size stands in, so a view laid out that early gets its
// measures from kDefaultSize.
ui::Size mainScreenSize() {
    if (auto window = ui::Application::shared().keyWindow()) return window->bounds().size();
    return ui::Window::kDefaultSize;
}

std::shared_ptr<ui::Button> makeBarButton(const ui::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    button->setBackgroundColor(ui::Color::clear());
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(ui::Font::named(kBarFont, 15));
    button->setExclusiveTouch(true);
    return button;
}

// An unlisted type gives empty text, so the empty-state view then shows its picture alone.
std::string noDataMessage(int32_t type) {
    switch (type) {
        case 1: return "尚未有客户对您进行1对1咨询\n赶快分享增加自己的曝光度吧";
        case 2: return "您尚未回复客户咨询\n开单展业要主动出击哦";
        case 3: return "快来说说公司优势是什么吧";
        case 4: return "还没有添加客户,赶紧去添加客户吧";
        default: return "";
    }
}

// The first UTF-16 unit of UTF-8 text (a high surrogate for characters past the BMP); 0 for
// empty text, U+FFFD for a malformed lead byte.
char16_t firstUtf16Unit(const std::string& text) {
    if (text.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // The lead byte gives the top bits and the number of bytes to follow, and each of those adds
    // six bits. "张" is E5 BC A0: 0x5, then 0x17C, then 0x5F20.
    uint32_t cp = 0;
    size_t extra = 0;
    if (s[0] < 0x80) return s[0];
    if ((s[0] & 0xE0) == 0xC0) { cp = s[0] & 0x1F; extra = 1; }
    else if ((s[0] & 0xF0) == 0xE0) { cp = s[0] & 0x0F; extra = 2; }
    else if ((s[0] & 0xF8) == 0xF0) { cp = s[0] & 0x07; extra = 3; }
    else return 0xFFFD;
    // Text cut off inside its first character stops here, before the loop would read past the end.
    if (n < extra + 1) return 0xFFFD;
    for (size_t i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp > 0x10FFFF) return 0xFFFD;
    // Only the high surrogate is returned: U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D. That
    // lies above the pinyin table, so such names end up under "#".
    if (cp > 0xFFFF) return char16_t(0xD800 + ((cp - 0x10000) >> 10));
    return char16_t(cp);
}

}  // namespace

// Hands the picker's answers to the screen that opened it.
class QHBaseViewController::PickerDelegate : public ui::ImagePickerControllerDelegate {
public:
    // Weak because the screen owns this adapter through pickerDelegate_; a strong pointer back
    // would keep both alive for good.
    std::weak_ptr<QHBaseViewController> screen;
    void imagePickerDidFinishPicking(ui::ImagePickerController&, const ui::PickedMedia& media) override {
        if (auto s = screen.lock()) s->imagePicked(media.editedImage, media.originalImage);
    }
    // A living screen dismisses the picker itself in imagePickCancelled. With the screen gone
    // nobody else would, so the picker is told to dismiss itself.
    void imagePickerDidCancel(ui::ImagePickerController& picker) override {
        if (auto s = screen.lock()) s->imagePickCancelled();
        else picker.dismissViewController(true);
    }
};

QHBaseViewController::QHBaseViewController() = default;
// guarded() already keeps the blocks from running after the screen's end; invalidating also stops
// the timers themselves, which a repeating one needs.
QHBaseViewController::~QHBaseViewController() {
    for (auto& timer : lifetimeTimers_) timer->invalidate();
}

// Call this only once a shared_ptr owns the screen, so not from a constructor: there
// weak_from_this() is empty and the guarded handler would never run. The stored Observer is what
// ties the registration to the screen's lifetime.
void QHBaseViewController::observe(const std::string& name, core::NotificationCenter::Handler handler) {
    lifetimeObservers_.push_back(core::NotificationCenter::defaultCenter().addObserver(name, guarded(std::move(handler))));
}

core::TimerPtr QHBaseViewController::schedule(double interval, bool repeats, core::Timer::Block block) {
    // Timers that already ran out are let go, so a screen that schedules often keeps only its live ones.
    std::erase_if(lifetimeTimers_, [](const core::TimerPtr& timer) { return !timer->isValid(); });
    // As with observe(), the screen must already be owned by a shared_ptr or the block never runs.
    // The caller may invalidate the returned timer early; the next schedule() then drops it from
    // the list.
    auto timer = core::Timer::scheduled(interval, repeats, guarded(std::move(block)));
    lifetimeTimers_.push_back(timer);
    return timer;
}

// --- Lifecycle

void QHBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double width = mainScreenSize().width;
    auto root = view();
    root->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    // The navigation controller's own bar is hidden because navView takes its place inside the
    // screen's view.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    ui::Application::shared().setLightStatusBar(true);

    navView = ui::make<ui::View>(ui::Rect{0, 0, width, kBarHeight});
    navView->setBackgroundColor(UIColor::brandBlue());
    root->addSubview(navView);

    // The title gets what the two 70-point buttons leave: on a width of 375 it starts at 70 and is
    // 235 wide, so it stays centred on the screen.
    titleView = ui::make<ui::View>(ui::Rect{kBarButtonWidth, kStatusBarHeight, width - 2 * kBarButtonWidth, kBarHeight});
    titleView->setBackgroundColor(ui::Color::clear());
    navView->addSubview(titleView);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, width - 2 * kBarButtonWidth, kBarButtonHeight});
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setFont(ui::Font::named(kBarFont, 18));
    // A title given before the view was made still shows.
    titleLabel->setText(titleString_);
    titleView->addSubview(titleLabel);

    // The screen owns the buttons and the buttons own their actions, so a strong capture would
    // form a cycle and the screen would never be freed.
    std::weak_ptr<QHBaseViewController> weak =
        std::static_pointer_cast<QHBaseViewController>(shared_from_this());
    navBarLeftBtn = makeBarButton({0, kStatusBarHeight, kBarButtonWidth, kBarButtonHeight});
    navBarLeftBtn->setImage(render::Image::named("navBar_back"));
    // showBackWherePushed searches the view tree for this identifier. A screen with a back control
    // of its own must mark it the same way, or it is given a second one.
    navBarLeftBtn->setAccessibilityIdentifier("back");
    navBarLeftBtn->addTarget([weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->navigationBarLeftButtonPressed(&sender);
    }, ui::TouchUpInside);
    navView->addSubview(navBarLeftBtn);

    // Starts without title or image, so nothing is visible until a screen sets one, yet a press
    // already reaches navigationBarRightButtonPressed.
    navBarRightBtn = makeBarButton({width - kBarButtonWidth, kStatusBarHeight, kBarButtonWidth, kBarButtonHeight});
    navBarRightBtn->addTarget([weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->navigationBarRightButtonPressed(&sender);
    }, ui::TouchUpInside);
    navView->addSubview(navBarRightBtn);
}

void QHBaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Run at each appearance and not in viewDidLoad, because it inspects the content that derived
    // screens add after the base's viewDidLoad returns.
    showBackWherePushed();
    services::Analytics::shared().beginLogPageView(className());
}

void QHBaseViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    services::Analytics::shared().endLogPageView(className());
}

// --- The bar

void QHBaseViewController::setNavigationBarLeftButtonHidden() {
    // Called for its effect: the view has to be loaded before navBarLeftBtn is used, since
    // viewDidLoad makes the button. The other bar setters do the same.
    view();
    navBarLeftBtn->setHidden(true);
}

// False without a navigation controller, for the stack's root, and for a screen that is not itself
// in the stack, such as a page held as a child by another screen.
bool QHBaseViewController::isPushed() const {
    auto navigation = navigationController();
    if (!navigation) return false;
    const auto& stack = navigation->viewControllers();
    const auto at = std::find_if(stack.begin(), stack.end(), [this](const auto& shown) { return shown.get() == this; });
    return at != stack.end() && at != stack.begin();
}

// Sets the button both ways, so a call also brings back a button hidden earlier if the screen is
// pushed. It looks neither at other back controls nor at whether the bar itself is hidden.
void QHBaseViewController::showBackOnlyWherePushed() {
    const bool pushed = isPushed();
    view();
    navBarLeftBtn->setHidden(!pushed);
}

void QHBaseViewController::showBackWherePushed() {
    // navView is null when the base's viewDidLoad has not run; there is then no bar to show.
    if (!isPushed() || !navView) return;
    auto root = view();
    // A back control of the screen's own (its bar's, or one it draws) is its way back.
    std::function<bool(const ui::View&)> showsBack = [&](const ui::View& shown) {
        // A hidden or transparent view ends the search of its whole subtree, so the back button
        // inside a hidden navView does not count as shown.
        if (shown.isHidden() || shown.alpha() < 0.01) return false;
        if (shown.accessibilityIdentifier() == "back") return true;
        for (const auto& sub : shown.subviews())
            if (showsBack(*sub)) return true;
        return false;
    };
    // This also keeps later appearances from repeating the work below: once the back is visible in
    // either bar it is found here, and the content is not shifted a second time.
    if (showsBack(*root) || drawsItsOwnBar()) return;
    if (navView->isHidden()) {
        // A copy of the list, so the bar search and the moves below work on the same set of views.
        const auto content = root->subviews();
        const double width = root->bounds().width;
        // A bar the screen draws itself (a tab's root): across the top, the bar's height. The back
        // goes in it at its left, and what lay there moves right to make room: one bar, nothing
        // of it covered.
        const auto own = std::find_if(content.begin(), content.end(), [&](const ui::ViewPtr& sub) {
            // All of these must hold for a view to be taken for a bar: visible, practically
            // opaque, starting at the top left corner, at least the full width and exactly 64
            // high. A bar of another height is treated as ordinary content and moved down.
            const auto frame = sub->frame();
            const auto& colour = sub->backgroundColor();
            return sub != navView && !sub->isHidden() && sub->alpha() >= 0.01 && colour && colour->a >= 0.99 &&
                   frame.x == 0 && frame.y == 0 && frame.width >= width && frame.height == kBarHeight;
        });
        if (own != content.end()) {
            const auto& bar = *own;
            const double half = bar->bounds().width / 2;
            // Narrower than the 70 points the button has in navView, so that the bar's own items
            // move as little as possible.
            const ui::Rect back{0, kStatusBarHeight, kBarButtonHeight, kBarButtonHeight};
            // Becomes the leftmost edge among the visible items lying wholly in the left half.
            // Starting at 44 means that items already clear of the back are not moved, and the
            // shift is never negative.
            double left = back.maxX();
            for (const auto& sub : bar->subviews())
                if (!sub->isHidden() && sub->frame().maxX() <= half) left = std::min(left, sub->frame().x);
            // One shift for the whole group keeps the spacing: with items at 10 and 50, left is 10
            // and the shift 34, which puts them at 44 and 84. Items reaching past the middle, such
            // as a centred title, stay where they are.
            for (const auto& sub : bar->subviews()) {
                if (sub->isHidden() || sub->frame().maxX() > half) continue;
                auto frame = sub->frame();
                frame.x += back.maxX() - left;
                sub->setFrame(frame);
            }
            navBarLeftBtn->setFrame(back);
            bar->addSubview(navBarLeftBtn);
            navBarLeftBtn->setHidden(false);
            return;
        }
        // Made to lie under another screen's bar (a tab's root, a pager's page) or to fill the
        // screen: pushed on its own, it shows its bar, and its content, where some lay in the
        // bar's place, moves below it as a whole (what reached the bottom ends there, so a
        // full-screen screen lays out in the height left, and a scroll view that did not scroll
        // up and down still does not).
        const double height = root->bounds().height;
        // One visible view starting above 64 is enough to move all the content, hidden views
        // included, so that their positions relative to each other survive. If there is none, the
        // loop gets an empty list and only the bar is shown.
        const bool underBar = std::any_of(content.begin(), content.end(), [&](const ui::ViewPtr& sub) {
            return sub != navView && !sub->isHidden() && sub->frame().y < kBarHeight;
        });
        for (const auto& sub : underBar ? content : std::vector<ui::ViewPtr>()) {
            if (sub == navView) continue;
            auto frame = sub->frame();
            // Only a view that ended within the screen is shortened. One that already ran past the
            // bottom keeps its height and just moves down.
            const bool fitted = frame.maxY() <= height;
            frame.y += kBarHeight;
            // On a height of 667, a view from 0 to 667 now starts at 64 and is cut to 603. The
            // floor of 0 covers a view whose new top lies below the bottom edge.
            if (fitted && frame.maxY() > height) frame.height = std::max(0.0, height - frame.y);
            auto* scroller = dynamic_cast<ui::ScrollView*>(sub.get());
            // Has to be read before setFrame, as it compares the content with the old height.
            const bool level = scroller && scroller->contentSize().height <= sub->frame().height;
            sub->setFrame(frame);
            // A content height of 640 fitted the old 667 but not the new 603, so it is lowered to
            // 603; one of 600 still fits and is kept.
            if (level && scroller->contentSize().height > frame.height)
                scroller->setContentSize({scroller->contentSize().width, frame.height});
        }
        navView->setHidden(false);
        // navView was added first, in viewDidLoad, so content added later would otherwise cover
        // it.
        root->bringSubviewToFront(navView);
    }
    // Reached with the bar just uncovered, and also with a bar that was visible all along but had
    // its back button hidden.
    navBarLeftBtn->setHidden(false);
}

void QHBaseViewController::setNavigationBarLeftButtonTitle(const std::string&) {
    // Screens pass "返回" here; the back button keeps its arrow alone.
}

void QHBaseViewController::setNavigationBarRightButtonTitle(const std::string& title) {
    view();
    navBarRightBtn->setTitle(title, ui::ControlStateNormal);
}

void QHBaseViewController::setNavigationBarLeftButtonImage(const std::string& imageName) {
    view();
    navBarLeftBtn->setImage(render::Image::named(imageName), ui::ControlStateNormal);
}

void QHBaseViewController::setNavigationBarRightButtonImage(const std::string& imageName) {
    view();
    navBarRightBtn->setImage(render::Image::named(imageName), ui::ControlStateNormal);
}

// Without a navigation controller nothing happens, so a screen that was presented has to override
// this to be closed.
void QHBaseViewController::navigationBarLeftButtonPressed(ui::Control*) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void QHBaseViewController::navigationBarRightButtonPressed(ui::Control*) {}

// May be called before the view is loaded: titleLabel is still null then, and viewDidLoad fills it
// from titleString_. The kept title starts empty, so a first call with an empty title returns at
// once.
void QHBaseViewController::setTitleString(const std::string& title) {
    if (title == titleString_) return;
    titleString_ = title;
    if (titleLabel) titleLabel->setText(title);
    setTitle(title);
}

// --- Helpers

std::shared_ptr<ui::TableViewCell> QHBaseViewController::findTableViewCell(const ui::ViewPtr& view) {
    // The walk starts at the superview, so a cell passed in is not its own answer.
    if (!view) return nullptr;
    for (auto parent = view->superview(); parent; parent = parent->superview())
        if (auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(parent)) return cell;
    return nullptr;
}

void QHBaseViewController::loadNoDataViewWithMessageType(int32_t type, bool isShow) {
    auto root = view();
    // Screens show the view after every empty load: one shown already is replaced rather than
    // stacked, so that a later removal leaves none behind.
    while (auto old = root->viewWithTag(kNoDataViewTag)) old->removeFromSuperview();
    // With isShow false the call is a plain removal, and type does not matter.
    if (!isShow) return;

    const ui::Size screen = mainScreenSize();
    const double width = screen.width;
    // Leaves 64 points free at the top and the same at the bottom. On a height of 667 the holder
    // is 539 high, and the picture is centred in it at (539 - 130) / 2 = 204.5.
    auto holder = ui::make<ui::View>(ui::Rect{0, kBarHeight, width, screen.height - 2 * kBarHeight});
    holder->setTag(kNoDataViewTag);
    holder->setBackgroundColor(ui::Color::clear());

    const double holderHeight = holder->bounds().height;
    auto image = std::make_shared<ui::ImageView>(render::Image::named("common_empty_data_default"));
    image->setFrame({(width - 130) / 2, (holderHeight - 130) / 2, 130, 130});
    holder->addSubview(image);

    // Height 0 is a placeholder: sizeToFit below sets the real one from the text, which may run
    // over several lines.
    auto label = std::make_shared<ui::Label>(ui::Rect{0, image->frame().maxY(), width, 0});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color{0.6, 0.6, 0.6, 1});
    label->setFont(ui::Font::named(kBarFont, 15));
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    ui::AttributedString text(noDataMessage(type));
    ui::TextAttributes spacing;
    spacing.lineSpacing = 5;
    text.addAttributes(spacing, {0, text.length()});
    label->setAttributedText(text);
    label->sizeToFit();
    ui::Rect labelFrame = label->frame();
    // Fitting may also narrow the label, which would leave its text at the left edge; the full
    // width is put back so that centring works across the screen.
    labelFrame.width = width;
    label->setFrame(labelFrame);
    holder->addSubview(label);

    // Only this message invites the user to share, so only it gets the button, placed 20 points
    // below the fitted label.
    if (type == 1) {
        auto share = std::make_shared<ui::Button>(ui::Rect{(width - 100) / 2, labelFrame.maxY() + 20, 100, 40});
        share->setBackgroundColor(ui::Color::clear());
        share->setTitle(std::string("分享微阅读"));
        share->setTitleColor(UIColor::colorWithHexString("1c89cc"));
        std::weak_ptr<QHBaseViewController> weak =
            std::static_pointer_cast<QHBaseViewController>(shared_from_this());
        share->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->goToRead(&sender);
        }, ui::TouchUpInside);
        holder->addSubview(share);
    }
    root->addSubview(holder);
}

void QHBaseViewController::showHttpRequestFailMessage(const std::optional<std::string>& message) {
    auto box = HdMsgBox::sharedInstance();
    // Clears what is still up first, such as a progress HUD of the failed request, so the text
    // does not appear on top of it.
    box->hideAllHUDsInView(view());
    box->showHUDTextOnly(message, kFailMessageDuration, view());
}

void QHBaseViewController::goToRead(ui::Control*) {
    // The main tab bar is the window's root once the main interface is up.
    std::shared_ptr<ui::Window> window;
    // The app delegate's window is preferred and the key window is only the fallback, as another
    // window may be key at that moment. If the root is not a tab bar controller, the call does
    // nothing.
    if (auto app = sharedAppDelegateBase()) window = app->window;
    if (!window) window = ui::Application::shared().keyWindow();
    if (!window) return;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()))
        tabs->setSelectedIndex(kReadingTab);
}

std::string QHBaseViewController::getDateString(double secondsSince1970) {
    return core::formatDate(secondsSince1970, "yyyy-MM-dd");
}

void QHBaseViewController::goToLogin() {
    // Made by name through the registry, so the base needs no header of the login screen; if the
    // registry makes none, nothing is presented.
    auto login = ui::ScreenRegistry::shared().make("QHLoginViewController");
    if (!login) return;
    auto nav = std::make_shared<ui::NavigationController>(login);
    presentViewController(nav, true, [] {});
}

// --- Photo picking

void QHBaseViewController::openImagePicker() {
    // The screen itself answers the sheet, through actionSheetClickedButtonAtIndex. The sheet is
    // given only a weak reference, so an open sheet does not keep the screen alive.
    std::weak_ptr<ui::ActionSheetDelegate> delegate =
        std::static_pointer_cast<QHBaseViewController>(shared_from_this());
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, delegate, std::string("取消"), std::nullopt,
                                                   std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->showInView(view());
}

void QHBaseViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    // The phone's numbering of picker sources: 0 library, 1 camera.
    const int64_t source = index == 0 ? 1 : 0;
    // The picker opens 0.3 seconds after the tap on an iPad. Elsewhere the delay is 0, but the
    // call still goes through dispatch::after, and the weak pointer covers a screen that ends in
    // between.
    const double delay = core::Device::model() == "iPad" ? 0.3 : 0;
    std::weak_ptr<QHBaseViewController> weak = std::static_pointer_cast<QHBaseViewController>(shared_from_this());
    dispatch::after(delay, [weak, source] {
        if (auto self = weak.lock()) self->showImagePicker(source);
    });
}

void QHBaseViewController::showImagePicker(int64_t source) {
    // The library is the default, so any value other than 1 or 2 opens it.
    ui::ImagePickerSourceType type = ui::ImagePickerSourceType::PhotoLibrary;
    if (source == 1) type = ui::ImagePickerSourceType::Camera;
    else if (source == 2) type = ui::ImagePickerSourceType::SavedPhotosAlbum;
    // A source the device does not have ends the flow silently: no picker, no message, and
    // imagePickDone is not called.
    if (!ui::ImagePickerController::isSourceTypeAvailable(type)) return;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->sourceType = type;
    picker->allowsEditing = true;
    auto adapter = std::make_shared<PickerDelegate>();
    adapter->screen = std::static_pointer_cast<QHBaseViewController>(shared_from_this());
    // Keeps the adapter alive for as long as the screen or until the next pick replaces it,
    // whatever kind of reference the picker holds.
    pickerDelegate_ = adapter;
    picker->delegate = adapter;
    presentViewController(picker, true);
}

void QHBaseViewController::imagePicked(const ui::ImagePtr& edited, const ui::ImagePtr& original) {
    // The user's crop wins; the original is used only when there is no edited image.
    ui::ImagePtr reduced = Utility::getUploadImage(edited ? edited : original);
    const auto path = core::AppHome::tmp() / kPickedImageName;
    // Written to a temporary name and renamed, so an older picture is replaced whole.
    const bool saved = reduced && core::writeFileAtomically(path, reduced->encodePNG()).ok();
    // The picker is closed whether or not saving worked, but only a saved picture reaches
    // imagePickDone. Every pick writes to the same path, so an override that needs the file later
    // has to copy it before the next pick.
    dismissViewController(true);
    if (saved) imagePickDone(path.string(), reduced, kPickedImageName);
}

void QHBaseViewController::imagePickCancelled() { dismissViewController(true); }

void QHBaseViewController::imagePickDone(const std::string&, const ui::ImagePtr&, const std::string&) {}

// --- Sorting by pinyin initial

char pinyinInitialOfName(const Json& record) {
    // A record without a "name" counts as having an empty one and goes under "#".
    const std::string name = strValue(record, "name").value_or("");
    const char16_t unit = firstUtf16Unit(name);
    // No first character, or one that is neither ASCII nor in the pinyin table: its low byte
    // would be a letter by chance ("Ř" would file under "X"), so it goes under "#".
    if (unit == 0) return '#';
    // Everything from 0x80 up to the table and everything above it stops here, including kana,
    // accented letters, surrogates and the 0xFFFD of malformed text.
    if (unit >= 0x80 && (unit < 0x4E00 || unit > 0x9FA6)) return '#';
    const char initial = char(pinyinInitial(unit));
    // The table holds 0 where it has no initial, as at its end mark U+9FA6, which the range test
    // above lets through.
    if (initial == 0) return '#';
    // "张" gives 'z' and so 'Z', "bob" gives 'B', and a digit stays as it is, so a name starting
    // with "7" is filed under '7' and not under "#".
    return char(std::toupper(static_cast<unsigned char>(initial)));
}

int pinyinInitialNameCompare(const Json& first, const Json& second, void*) {
    // Compared by character code, which puts "#" (0x23) before the digits and the digits before A
    // to Z. Names with the same initial compare equal whatever follows, so only a stable sort
    // keeps their earlier order.
    const auto a = static_cast<unsigned char>(pinyinInitialOfName(first));
    const auto b = static_cast<unsigned char>(pinyinInitialOfName(second));
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}
