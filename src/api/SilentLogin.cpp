/*
 * Makes login data the current user and repeats the login from the saved account and password.
 * silentLogin reads both, sends the request and passes a successful answer to installLoggedInUser,
 * which the callers with fresh credentials use to save them.
 */
#include "api/SilentLogin.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/core/Keychain.h"
#include "platform/core/UserDefaults.h"

GlobalModelPtr installLoggedInUser(const Json& data, const std::optional<std::string>& account,
                                   const std::optional<std::string>& password) {
    auto model = GlobalModel::parseGlobalModelWithLoginDictionary(data);
    if (auto delegate = sharedAppDelegateBase()) delegate->globalModel = model;
    if (account) {
        core::UserDefaults::standard().setObject("account", *account);
        // The password is filed under its account, so a password given without an account is not
        // stored.
        if (password) (void)core::Keychain::shared().store(kLoginKeychainService, *account, *password);
    }
    return model;
}

bool silentLogin(std::function<void()> onLoggedIn, std::function<void()> onFailed) {
    const std::string account = core::UserDefaults::standard().stringForKey("account").value_or("");
    // An early false runs neither callback; true means only that the request went out.
    if (!notEmpty(account)) return false;
    const std::string password = core::Keychain::shared().read(kLoginKeychainService, account).value_or("");
    if (!notEmpty(password)) return false;
    (void)HTTPManager::login(
        Json{{"account", account}, {"password", password}},
        [onLoggedIn = std::move(onLoggedIn)](bool, const api::Message&, const Json& data) {
            // No credentials are passed on, so the saved pair stays as it was. The model is
            // installed before the follow-up runs, which can therefore rely on it.
            installLoggedInUser(data);
            if (onLoggedIn) onLoggedIn();
        },
        [onFailed = std::move(onFailed)](bool, const api::Message&) {
            if (onFailed) onFailed();
        });
    return true;
}

void GlobalModel::login() { (void)silentLogin(); }
