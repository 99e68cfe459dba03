#pragma once
// The base of the app's screens: its own blue 64-point bar inside the screen's view (back
// button, centred title, optional right button), page views reported to analytics under the
// class name, HUDs cleared when the screen leaves, the two-second request-failure text, picking
// one photo for upload, the empty-state view of lists and the login gate.
// Subclasses override className() with their own name (it names their page views), call the
// base's viewDidLoad first and lay their content out below the first 64 points.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/RequestHandle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Control;
class Label;
class TableViewCell;
}  // namespace ui

class QHBaseViewController : public ui::ViewController, public ui::ActionSheetDelegate {
public:
    // The tag of the empty-state view.
    static constexpr int64_t kNoDataViewTag = 999999;
    // The file a picked photo is saved to, in the temporary folder.
    static constexpr const char* kPickedImageName = "tempSelectedImage.png";

    QHBaseViewController();
    ~QHBaseViewController() override;
    const char* className() const override { return "QHBaseViewController"; }

    // The bar and its parts, made by viewDidLoad.
    ui::ViewPtr navView;
    ui::ViewPtr titleView;
    std::shared_ptr<ui::Button> navBarLeftBtn;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> navBarRightBtn;
    const std::string& titleString() const { return titleString_; }

    // --- The bar.
    void setNavigationBarLeftButtonHidden();
    // Whether the screen was pushed onto its stack (in it, not its root).
    bool isPushed() const;
    // Shows the bar's back only where the screen was pushed onto its stack, not as its root.
    void showBackOnlyWherePushed();
    // Every pushed screen shows a back control (marked "back"); run as the screen appears. One
    // that shows none of its own gets the bar's back; one whose bar is hidden (made to lie under
    // another screen's bar) shows its bar, and its content in the bar's place moves below it.
    void showBackWherePushed();
    // A screen that fills the whole screen with a page holding its own bar and way back (a plan
    // book) says so: pushed, it is given no bar.
    virtual bool drawsItsOwnBar() const { return false; }
    // The back button keeps showing its arrow only, whatever the title.
    void setNavigationBarLeftButtonTitle(const std::string& title);
    void setNavigationBarRightButtonTitle(const std::string& title);
    // The named application image for the normal state.
    void setNavigationBarLeftButtonImage(const std::string& imageName);
    void setNavigationBarRightButtonImage(const std::string& imageName);
    // The back button's action: pops this screen, animated. Screens override it to ask first,
    // to dismiss instead, or to go back further.
    virtual void navigationBarLeftButtonPressed(ui::Control* sender);
    // The right button's action; nothing here.
    virtual void navigationBarRightButtonPressed(ui::Control* sender);
    // A different title is kept, shown in the bar and made the controller's title.
    void setTitleString(const std::string& title);

    // --- Photo picking.
    // The sheet "拍照" / "从相册中选择" / "取消".
    void openImagePicker();
    // Presents the image picker for `source` (0 library, 1 camera, 2 saved photos) when the
    // device has it; nothing otherwise.
    void showImagePicker(int64_t source);
    // After a photo was picked, reduced for upload and saved as PNG: its path, the reduced image
    // and the file name. Nothing here; screens that take photos override it.
    virtual void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name);

    // --- Helpers for screens.
    // The nearest table cell among `view`'s ancestors (not `view` itself), or null.
    static std::shared_ptr<ui::TableViewCell> findTableViewCell(const ui::ViewPtr& view);
    // Shows (replacing one shown already) or removes the empty-state view of the message type.
    void loadNoDataViewWithMessageType(int32_t type, bool isShow);
    // Hides the screen's HUDs, then shows `message` for two seconds.
    void showHttpRequestFailMessage(const std::optional<std::string>& message);
    // Switches the main tab bar to the reading tab (index 1).
    void goToRead(ui::Control* sender);
    // The date (seconds since 1970) as "yyyy-MM-dd" in the device's time zone.
    static std::string getDateString(double secondsSince1970);
    // Presents a new login screen in a new navigation controller, animated, over this screen.
    // The action that needed the login is not resumed afterwards.
    void goToLogin();

    // --- Lifetime.
    // `fn` wrapped to run only while this screen lives (held for the call); a call after the
    // screen is gone does nothing. For request blocks, delayed calls and handlers that may be
    // called after a pop: they capture `this` and are handed out through guarded().
    template <typename Fn>
    auto guarded(Fn fn) {
        // Callable exactly as `fn` is, so a block type that takes several signatures picks fn's.
        return [weak = weak_from_this(), fn = std::move(fn)](auto&&... args)
                   requires std::is_invocable_v<const Fn&, decltype(args)...>
        {
            if (auto alive = weak.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }
    // Observes `name` for as long as the screen lives; `handler` runs only while it does.
    void observe(const std::string& name, core::NotificationCenter::Handler handler);
    // A main-loop timer that ends with the screen; `block` runs only while the screen lives.
    core::TimerPtr schedule(double interval, bool repeats, core::Timer::Block block);
    // A load whose answer only this screen shows: cancelled if still under way when the screen
    // ends. (Requests that change something on the server are not tracked: they run to their end.)
    void track(net::RequestHandle request) { requests_.add(std::move(request)); }

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The screens this one holds as children (a pager's page container) appear and disappear
    // with it.
    std::vector<ui::ViewControllerPtr> childrenForAppearance() const override { return childViewControllers(); }

    // ui::ActionSheetDelegate (screens with sheets of their own override it)
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // What the image picker hands back (its delegate forwards here).
    void imagePicked(const ui::ImagePtr& edited, const ui::ImagePtr& original);
    void imagePickCancelled();

private:
    class PickerDelegate;
    // What observe() and schedule() made: ended with the screen.
    std::vector<core::Observer> lifetimeObservers_;
    std::vector<core::TimerPtr> lifetimeTimers_;
    net::RequestSet requests_;
    std::string titleString_;
    std::shared_ptr<PickerDelegate> pickerDelegate_;
};

// Orders two records by the capitalised pinyin initial of their "name": -1, 0 or 1.
int pinyinInitialNameCompare(const Json& first, const Json& second, void* context);
// The capitalised initial a record's "name" sorts and groups by: "#" for an empty name and for a
// first character that is neither ASCII nor a Chinese character of the pinyin table.
char pinyinInitialOfName(const Json& record);
