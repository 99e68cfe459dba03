#pragma once
// What every subsystem reaches through the application delegate: the window, the current
// user and the record store. The shell's AppDelegate derives from it; code below the shell
// reaches it through sharedAppDelegateBase().
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/store/RecordStore.h"
#include "platform/ui/Application.h"

namespace ui {
class Window;
class ViewController;
}  // namespace ui

class GlobalModel;

class AppDelegateBase : public ui::ApplicationDelegate {
public:
    AppDelegateBase();
    ~AppDelegateBase() override;

    // The application window.
    std::shared_ptr<ui::Window> window;
    // The current user and login state; replaced at start-up, login, logout and field updates.
    std::shared_ptr<GlobalModel> globalModel;

    // The entities of the record store.
    const store::Model& managedObjectModel() const;
    // "CoreDataDB.sqlite" in Documents, opened on first use. nullptr when the file cannot be
    // opened: the file is left as it is, and reads find nothing and writes do nothing for the run.
    store::RecordStorePtr managedObjectContext();
    // Why the store could not be opened (nullopt when it is open or not tried yet).
    const std::optional<std::string>& storeError() const { return storeError_; }

    // Enters the main interface (a new main tab bar as the window's root). The shell's
    // delegate does it; screens below the shell reach it here.
    virtual void postInitAppIndexViewController() {}

    // From the window's root, the last controller of the presented chain; nullptr without a root.
    std::shared_ptr<ui::ViewController> topmostViewController() const;

private:
    bool storeTried_ = false;
    store::RecordStorePtr store_;
    std::optional<std::string> storeError_;
};

// The application's delegate when it is one of these; nullptr otherwise (no delegate yet).
std::shared_ptr<AppDelegateBase> sharedAppDelegateBase();

// The current user: the delegate's model, or the shared one while there is no delegate.
std::shared_ptr<GlobalModel> currentUser();
// A copy of the current user's `mustParameters`, the fields every request carries; an empty
// object when the user holds none.
Json mustParameters();
