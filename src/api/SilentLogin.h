#pragma once
// The silent re-login: logs the user in again without showing anything, with the phone number
// of the last successful login (user default "account") and the password the login screen saved
// for that number (keychain service "com.kvt.mate"). Used where the server may have changed the
// profile behind the app's back: push messages that change it, an avatar upload, a WeChat Pay
// success, the launch's automatic login and the payment pages. GlobalModel::login() is the same
// call without a follow-up.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"

class GlobalModel;

// The keychain service the password of the last login is kept under.
inline constexpr const char* kLoginKeychainService = "com.kvt.mate";

// Makes the data of a successful login the current user: the ordinary login parse (see below)
// and the delegate's current model. With `account`, the next start and the silent re-logins sign
// in with it (user default "account"); with `password` too, the keychain keeps that password for
// it. Every screen and path that logs a user in goes through here.
std::shared_ptr<GlobalModel> installLoggedInUser(const Json& data, const std::optional<std::string>& account = std::nullopt,
                                                 const std::optional<std::string>& password = std::nullopt);

// Without both saved values nothing is sent and false comes back. Otherwise the login request
// goes out; on success its answer goes through the ordinary login parse (stored record, saved
// answer, parameter sets, push binding, "NSNotification_Login_Success"), becomes the delegate's
// current model, and then `onLoggedIn` runs on the main thread. A refused or failed request is
// ignored: no message, the current model stays; `onFailed` (when given) runs on the main thread.
bool silentLogin(std::function<void()> onLoggedIn = {}, std::function<void()> onFailed = {});
