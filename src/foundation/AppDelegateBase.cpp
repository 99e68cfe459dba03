/*
 * Opens the record store on demand, finds the front controller and resolves the current user. The
 * free functions form a chain: mustParameters asks currentUser, which asks sharedAppDelegateBase
 * and falls back to the shared model, so request fields follow whichever model the delegate holds
 * at that moment.
 */
#include "foundation/AppDelegateBase.h"

#include "foundation/GlobalModel.h"
#include "foundation/UserDAO.h"
#include "platform/core/AppHome.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

AppDelegateBase::AppDelegateBase() = default;
AppDelegateBase::~AppDelegateBase() = default;

const store::Model& AppDelegateBase::managedObjectModel() const {
    static const store::Model model{UserDAO::entity()};
    return model;
}

store::RecordStorePtr AppDelegateBase::managedObjectContext() {
    if (storeTried_) return store_;
    // Set before the open, so a failure is remembered too: later calls return the null store
    // without trying again.
    storeTried_ = true;
    auto opened = store::RecordStore::open(core::AppHome::documents() / "CoreDataDB.sqlite", managedObjectModel());
    if (opened) store_ = opened.value();
    else storeError_ = opened.error();
    return store_;
}

std::shared_ptr<ui::ViewController> AppDelegateBase::topmostViewController() const {
    if (!window) return nullptr;
    auto controller = window->rootViewController();
    // If the root presents B and B presents C, the result is C, the first one that presents
    // nothing itself.
    while (controller) {
        auto presented = controller->modalViewController();
        if (!presented) break;
        controller = presented;
    }
    return controller;
}

std::shared_ptr<AppDelegateBase> sharedAppDelegateBase() {
    return std::dynamic_pointer_cast<AppDelegateBase>(ui::Application::shared().delegate());
}

std::shared_ptr<GlobalModel> currentUser() {
    if (auto delegate = sharedAppDelegateBase(); delegate && delegate->globalModel) return delegate->globalModel;
    return GlobalModel::sharedInstance();
}

Json mustParameters() {
    Json parameters = currentUser()->mustParameters();
    return parameters.is_object() ? parameters : Json::object();
}
