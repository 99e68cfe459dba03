#include "platform/core/Keychain.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <nlohmann/json.hpp>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/Plist.h"
#include "platform/core/Settings.h"
#include "platform/core/ValueReading.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// One lock for every keychain: items are few and operations rare.
std::mutex keychainMutex;
// Guards what is remembered about the session (which store answers, what was said).
std::mutex sessionMutex;

// The file holds {"<service>": {"<account>": "<secret>"}}. It is read on every call, so
// every Keychain on the same file sees the same items.
Json loadItems(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Json::object();
    auto read = readPlist(path);
    if (read.ok() && read.value().is_object()) return std::move(read.value());
    fs::path aside = moveAside(path);
    std::fprintf(stderr, "keychain: %s is unreadable; kept as %s\n", path.c_str(), aside.c_str());
    return Json::object();
}

// Items of the Secret Service carry the app home they belong to, so two homes (a test's, a
// second installation) never see each other's secrets, as with the file.
const SecretSchema* schema() {
    static const SecretSchema value = {"com.tallyo.Keychain",
                                       SECRET_SCHEMA_NONE,
                                       {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"home", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                       0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

std::string homeTag() { return AppHome::root().string(); }

std::string takeError(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// How long the session bus has to answer, in milliseconds ("keychain.busDeadline", seconds).
int busDeadline() {
    double seconds = valueDouble(Settings::shared().json("keychain.busDeadline"));
    if (!(seconds > 0)) seconds = 2.5;
    return static_cast<int>(std::clamp(seconds, 0.05, 60.0) * 1000);
}

// A connection of its own to the bus at `address`, or null with `error` set. A bus that takes the
// connection and never answers is given up at the deadline (every step of the connection takes
// the cancellable): the keychain is asked on the main thread.
GDBusConnection* connectWithin(const char* address, int milliseconds, GError** error) {
    GCancellable* cancellable = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable finished;
    bool returned = false;
    std::thread deadline([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return returned; }))
            g_cancellable_cancel(cancellable);
    });
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, error);
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    finished.notify_all();
    deadline.join();
    g_object_unref(cancellable);
    return connection;
}

// Whether a Secret Service answers on this session's bus, asked once per bus. Without a bus
// address nothing is asked, so a headless run never starts a bus of its own. A bus that does not
// answer within the deadline counts as one without the service.
bool secretServiceAnswers() {
    const char* forced = std::getenv("TALLYO_KEYCHAIN_STORE");
    if (forced && std::string(forced) == "file") return false;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    std::lock_guard lock(sessionMutex);
    static std::map<std::string, bool> answers;
    auto found = answers.find(bus);
    if (found != answers.end()) return found->second;
    // Asked on a connection of its own, so the answer is about this bus and nothing is kept:
    // a Secret Service answers a plain session (and starts, where the bus can start one).
    bool answered = false;
    GError* error = nullptr;
    const int deadline = busDeadline();
    GDBusConnection* connection = connectWithin(bus, deadline, &error);
    if (connection) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
            "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"),
            G_DBUS_CALL_FLAGS_NONE, deadline, nullptr, &error);
        if (reply) {
            answered = true;
            const char* session = nullptr;
            g_variant_get_child(reply, 1, "&o", &session);
            GVariant* closed = g_dbus_connection_call_sync(connection, "org.freedesktop.secrets", session,
                                                           "org.freedesktop.Secret.Session", "Close", nullptr, nullptr,
                                                           G_DBUS_CALL_FLAGS_NONE, deadline, nullptr, nullptr);
            if (closed) g_variant_unref(closed);
            g_variant_unref(reply);
        }
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    if (error) g_error_free(error);
    answers[bus] = answered;
    return answered;
}

// Says once per store and home where the secrets are, so a person can tell.
void announce(Keychain::Store store, const fs::path& file) {
    std::lock_guard lock(sessionMutex);
    static std::map<std::string, bool> said;
    std::string key = (store == Keychain::Store::SecretService ? "s:" : "f:") + file.string();
    if (said[key]) return;
    said[key] = true;
    if (store == Keychain::Store::SecretService)
        std::fprintf(stderr, "keychain: secrets are kept in the desktop's Secret Service\n");
    else
        std::fprintf(stderr, "keychain: no Secret Service in use; secrets are kept in %s (owner only)\n", file.c_str());
}

std::optional<std::string> serviceRead(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    std::string home = homeTag();
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                account.c_str(), "home", home.c_str(), nullptr);
    if (error) {
        std::fprintf(stderr, "keychain: the Secret Service could not be read: %s\n", takeError(error).c_str());
        return std::nullopt;
    }
    if (!secret) return std::nullopt;
    std::string value = secret;
    secret_password_free(secret);
    return value;
}

Result<void> serviceStore(const std::string& service, const std::string& account, const std::string& secret) {
    GError* error = nullptr;
    std::string home = homeTag();
    std::string label = "Tallyo: " + service;
    bool stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                             &error, "service", service.c_str(), "account", account.c_str(), "home",
                                             home.c_str(), nullptr);
    if (!stored || error) return fail("the Secret Service did not keep the item: " + takeError(error));
    return {};
}

Result<void> serviceRemove(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    std::string home = homeTag();
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               "home", home.c_str(), nullptr);
    if (error) return fail("the Secret Service did not remove the item: " + takeError(error));
    return {};
}

// Items left in the file from a run without the Secret Service move there; the file keeps only
// what could not be moved, and goes when nothing is left.
void moveFileItems(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    Json items = loadItems(path);
    Json left = Json::object();
    int moved = 0;
    for (auto& [service, group] : items.items()) {
        if (!group.is_object()) continue;
        for (auto& [account, secret] : group.items()) {
            if (!secret.is_string()) continue;
            if (serviceStore(service, account, secret.get<std::string>()).ok()) ++moved;
            else left[service][account] = secret;
        }
    }
    if (left.empty()) fs::remove(path, ec);
    else (void)writePlistAtomically(path, left);
    if (moved > 0) std::fprintf(stderr, "keychain: %d item(s) moved from %s to the Secret Service\n", moved, path.c_str());
}

}  // namespace

Keychain& Keychain::shared() {
    // An empty path: the file of the current app home, resolved on every call, so that a
    // test's new app home gets a new keychain and the reference never goes stale.
    static Keychain instance = [] {
        Keychain keychain{fs::path()};
        keychain.mayUseSecretService_ = true;
        return keychain;
    }();
    return instance;
}

fs::path Keychain::path() const {
    return path_.empty() ? AppHome::library() / "Keychains" / "keychain.plist" : path_;
}

Keychain::Store Keychain::store() const {
    Store store = mayUseSecretService_ && secretServiceAnswers() ? Store::SecretService : Store::File;
    announce(store, path());
    return store;
}

Keychain::Keychain(fs::path path) : path_(std::move(path)) {}

std::optional<std::string> Keychain::read(const std::string& service, const std::string& account) const {
    std::lock_guard lock(keychainMutex);
    if (store() == Store::SecretService) {
        moveFileItems(path());
        return serviceRead(service, account);
    }
    Json items = loadItems(path());
    auto group = items.find(service);
    if (group == items.end() || !group->is_object()) return std::nullopt;
    auto item = group->find(account);
    if (item == group->end() || !item->is_string()) return std::nullopt;
    return item->get<std::string>();
}

Result<void> Keychain::store(const std::string& service, const std::string& account, const std::string& secret) {
    std::lock_guard lock(keychainMutex);
    if (store() == Store::SecretService) {
        moveFileItems(path());
        return serviceStore(service, account, secret);
    }
    Json items = loadItems(path());
    if (!items[service].is_object()) items[service] = Json::object();
    items[service][account] = secret;
    return writePlistAtomically(path(), items);
}

Result<void> Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex);
    if (store() == Store::SecretService) {
        moveFileItems(path());
        return serviceRemove(service, account);
    }
    Json items = loadItems(path());
    auto group = items.find(service);
    if (group == items.end() || !group->is_object() || !group->contains(account)) return {};
    group->erase(account);
    if (group->empty()) items.erase(service);
    return writePlistAtomically(path(), items);
}

}  // namespace core
