// Which store the keychain uses, and the keychain against a Secret Service: a small one of our
// own on a private session bus, which keeps items in memory the way a desktop keyring does
// (plain sessions, one unlocked default collection), so the move of old file items and the use
// of the service are seen from outside.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/core/AppHome.h"
#include "platform/core/Keychain.h"
#include "platform/core/Settings.h"
#include "support/TestHygiene.h"
#include "support/TestHome.h"

namespace fs = std::filesystem;
using core::Keychain;

namespace {

// Item paths are made by adding a number to the collection path, and each client is handed the
// same session path, as plain sessions have no key of their own to keep apart.
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kCollectionPath = "/org/freedesktop/secrets/collection/login";
constexpr const char* kSessionPath = "/org/freedesktop/secrets/session/1";

// GDBus checks calls against these signatures before they reach onCall, and registerObject looks
// its interfaces up here by name. A method or property has to be declared here as well as handled
// below.
constexpr const char* kInterfaces = R"xml(<node>
<interface name="org.freedesktop.Secret.Service">
  <method name="OpenSession"><arg type="s" direction="in"/><arg type="v" direction="in"/>
    <arg type="v" direction="out"/><arg type="o" direction="out"/></method>
  <method name="SearchItems"><arg type="a{ss}" direction="in"/>
    <arg type="ao" direction="out"/><arg type="ao" direction="out"/></method>
  <method name="Unlock"><arg type="ao" direction="in"/><arg type="ao" direction="out"/><arg type="o" direction="out"/></method>
  <method name="GetSecrets"><arg type="ao" direction="in"/><arg type="o" direction="in"/>
    <arg type="a{o(oayays)}" direction="out"/></method>
  <method name="ReadAlias"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
  <property name="Collections" type="ao" access="read"/>
</interface>
<interface name="org.freedesktop.Secret.Collection">
  <method name="CreateItem"><arg type="a{sv}" direction="in"/><arg type="(oayays)" direction="in"/>
    <arg type="b" direction="in"/><arg type="o" direction="out"/><arg type="o" direction="out"/></method>
  <method name="SearchItems"><arg type="a{ss}" direction="in"/><arg type="ao" direction="out"/></method>
  <property name="Items" type="ao" access="read"/>
  <property name="Label" type="s" access="read"/>
  <property name="Locked" type="b" access="read"/>
  <property name="Created" type="t" access="read"/>
  <property name="Modified" type="t" access="read"/>
</interface>
<interface name="org.freedesktop.Secret.Item">
  <method name="Delete"><arg type="o" direction="out"/></method>
  <method name="GetSecret"><arg type="o" direction="in"/><arg type="(oayays)" direction="out"/></method>
  <property name="Locked" type="b" access="read"/>
  <property name="Attributes" type="a{ss}" access="read"/>
  <property name="Label" type="s" access="read"/>
  <property name="Created" type="t" access="read"/>
  <property name="Modified" type="t" access="read"/>
</interface>
<interface name="org.freedesktop.Secret.Session">
  <method name="Close"/>
</interface>
</node>)xml";

// A private session bus (dbus-daemon) for one test; nobody on it keeps secrets until a service
// takes the name.
class PrivateSessionBus {
public:
    // Starts the daemon with its standard output on a pipe and reads the one line it prints, its
    // address, so the constructor returns once the bus has announced itself. When the pipe, the
    // fork or the program fails, the address stays empty, which users of the class check.
    PrivateSessionBus() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // With --nofork the daemon stays this very child, so pid_ is the process the
            // destructor has to stop and reap.
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", static_cast<char*>(nullptr));
            // Reached only when the program could not be run. _exit leaves out the exit handlers
            // and buffered output the child copied from the test process.
            _exit(127);
        }
        // The parent's own copy of the write end has to go first. Otherwise the read below would
        // never see the end of the pipe when the child dies without printing a line.
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(out[0]);
    }
    ~PrivateSessionBus() {
        // The check matters when no child was made: pid_ is then -1, and kill with -1 signals
        // every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// A unix socket that takes connections and never says a word: a session bus that hangs.
class SilentBus {
public:
    // The socket listens but nothing accepts. The kernel completes connections out of the backlog
    // of 8, so a client connects well enough and then waits for an answer to its first bytes. The
    // address is set only after bind and listen have both worked.
    SilentBus() {
        char folder[] = "/tmp/tallyo-silent-bus-XXXXXX";
        if (!mkdtemp(folder)) return;
        folder_ = folder;
        std::string path = folder_ + "/bus";
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        // The path has to be shorter than the field, not just fit it: the copy adds no terminating
        // zero, and the one that ends the path comes from the zeroed structure.
        if (path.size() >= sizeof where.sun_path) return;
        path.copy(where.sun_path, path.size());
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && listen(fd_, 8) == 0)
            address_ = "unix:path=" + path;
    }
    ~SilentBus() {
        if (fd_ >= 0) close(fd_);
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    const std::string& address() const { return address_; }

private:
    std::string folder_;
    std::string address_;
    int fd_ = -1;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // A null value removes the variable for the scope. The old value is copied before the change
    // because the pointer getenv returns may not outlive it, while the name is kept as a bare
    // pointer and so has to outlive this object, as the literals passed here do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        // A variable that was not set before is removed again rather than left empty, since code
        // that reads it can tell the two apart.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

using Attributes = std::map<std::string, std::string>;

// The registration is the id GDBus gave the item's object. It is kept with the item because Delete
// and the shutdown need it to take the object off the bus.
struct Item {
    Attributes attributes;
    std::string label;
    std::string secret;
    guint registration = 0;
};

// The service, run on a thread of its own with its own main context.
class FakeSecretService {
public:
    // Starts the thread and returns once serve() has run, whether or not it got the name;
    // running() tells which. Without a bus address no thread is started and running() stays false.
    FakeSecretService() {
        address_ = bus_.address();
        if (address_.empty()) return;

        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable ready;
        bool started = false;
        thread_ = std::thread([&] {
            context_ = g_main_context_new();
            // GDBus delivers calls to the context that is the thread's default when an object is
            // registered. Pushing this one before serve() brings them to the loop below, on this
            // thread.
            g_main_context_push_thread_default(context_);
            loop_ = g_main_loop_new(context_, FALSE);
            serve();
            {
                std::lock_guard done(mutex);
                started = true;
            }
            ready.notify_all();
            // The loop runs even when serve() could not connect, so the destructor can end the
            // thread the same way in both cases. The lists unregistered afterwards are then empty,
            // and the null connection is passed over.
            g_main_loop_run(loop_);
            for (auto& [path, item] : items_) g_dbus_connection_unregister_object(connection_, item.registration);
            for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
            if (connection_) {
                g_dbus_connection_close_sync(connection_, nullptr, nullptr);
                g_object_unref(connection_);
            }
            g_main_loop_unref(loop_);
            g_main_context_pop_thread_default(context_);
            g_main_context_unref(context_);
        });
        ready.wait(lock, [&] { return started; });
    }

    ~FakeSecretService() {
        if (thread_.joinable()) {
            // The quit is sent as a source for the loop's own context instead of being called from
            // here. The constructor may return before g_main_loop_run has begun, and a quit called
            // that early would be forgotten when the loop starts. An attached source waits until
            // the loop gets to it.
            GSource* quit = g_idle_source_new();
            g_source_set_callback(quit, [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            }, loop_, nullptr);
            g_source_attach(quit, context_);
            // The context holds its own reference to the source once it is attached.
            g_source_unref(quit);
            thread_.join();
        }
        // Released after the join, when no object on the bus can use the interface descriptions
        // any more.
        if (info_) g_dbus_node_info_unref(info_);
    }

    // Written by the service thread before it reports that it has started, so it is settled by the
    // time the constructor returns.
    bool running() const { return owned_; }
    const std::string& address() const { return address_; }

    // What the service holds now, seen as (attributes, secret).
    std::vector<std::pair<Attributes, std::string>> items() {
        // Called from the test's thread while the service's thread may be adding or deleting
        // items, hence the lock and the returned copies.
        std::lock_guard lock(itemsMutex_);
        std::vector<std::pair<Attributes, std::string>> all;
        for (auto& [path, item] : items_) all.emplace_back(item.attributes, item.secret);
        return all;
    }

private:
    void serve() {
        GError* error = nullptr;
        // A connection of the service's own, opened by address, leaves alone the process-wide one
        // that clients in this process share. The first flag makes this side the client in the
        // authentication, and the second makes it greet the bus and get a unique name.
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) {
            g_clear_error(&error);
            return;
        }
        info_ = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
        // The objects are in place before the name is requested, so a client that sees the name
        // taken can already call them.
        registrations_.push_back(registerObject(kServicePath, "org.freedesktop.Secret.Service"));
        registrations_.push_back(registerObject(kCollectionPath, "org.freedesktop.Secret.Collection"));
        // Clients reach the default collection by its alias path too.
        registrations_.push_back(registerObject("/org/freedesktop/secrets/aliases/default", "org.freedesktop.Secret.Collection"));
        registrations_.push_back(registerObject(kSessionPath, "org.freedesktop.Secret.Session"));
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, &error);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            // 1 is the bus's answer for having become the primary owner. Waiting in the queue or
            // finding the name taken does not count as running.
            owned_ = result == 1;
            g_variant_unref(reply);
        }
        g_clear_error(&error);
    }

    guint registerObject(const std::string& path, const char* interface) {
        // The same two handlers serve the objects of all four interfaces, with this object passed
        // along as their data. The null stands for the property setter, as the properties are
        // declared read only.
        static const GDBusInterfaceVTable vtable = {&FakeSecretService::onCall, &FakeSecretService::onGet, nullptr, {}};
        return g_dbus_connection_register_object(connection_, path.c_str(),
                                                 g_dbus_node_info_lookup_interface(info_, interface), &vtable, this,
                                                 nullptr, nullptr);
    }

    // The &s format lends pointers into the dictionary; the map copies the text, so the caller may
    // release the dictionary afterwards.
    static Attributes attributesOf(GVariant* dictionary) {
        Attributes attributes;
        GVariantIter iter;
        g_variant_iter_init(&iter, dictionary);
        const char *key = nullptr, *value = nullptr;
        while (g_variant_iter_next(&iter, "{&s&s}", &key, &value)) attributes[key] = value;
        return attributes;
    }

    // Returns a floating reference, as paths() and secretVariant() do. The message or container it
    // is put into takes it over, so callers do not release it.
    static GVariant* attributesVariant(const Attributes& attributes) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        for (const auto& [key, value] : attributes) g_variant_builder_add(&builder, "{ss}", key.c_str(), value.c_str());
        return g_variant_builder_end(&builder);
    }

    // The type is given to the builder outright, so an empty list still becomes a valid empty
    // array of paths.
    static GVariant* paths(const std::vector<std::string>& list) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
        for (const auto& path : list) g_variant_builder_add(&builder, "o", path.c_str());
        return g_variant_builder_end(&builder);
    }

    // Builds the four parts of a secret: session, parameters, value and content type. A plain
    // session has no parameters, so that array is empty. The value goes by its length, which keeps
    // zero bytes inside a secret.
    static GVariant* secretVariant(const std::string& secret) {
        GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, secret.data(), secret.size(), 1);
        GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1);
        return g_variant_new("(o@ay@ays)", kSessionPath, parameters, value, "text/plain");
    }

    // An item is found when it has every wanted attribute with the same value; further attributes
    // of its own do not matter. Wanting only {home: A} finds all items of that home, adding an
    // account narrows it to one, and wanting nothing finds everything. It takes itemsMutex_
    // itself, so a caller must not hold it.
    std::vector<std::string> search(const Attributes& wanted) {
        std::lock_guard lock(itemsMutex_);
        std::vector<std::string> found;
        for (const auto& [path, item] : items_) {
            bool all = true;
            for (const auto& [key, value] : wanted) {
                auto have = item.attributes.find(key);
                all = all && have != item.attributes.end() && have->second == value;
            }
            if (all) found.push_back(path);
        }
        return found;
    }

    // Answers the calls of every object by method name, and looks at the interface only for
    // SearchItems, which two of them declare with different results. Each branch answers its
    // invocation exactly once, and answering gives the invocation up, so it must not be used after
    // that. This runs on the service's thread.
    static void onCall(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeSecretService*>(data);
        const std::string name = method;
        if (name == "OpenSession") {
            const char* algorithm = nullptr;
            g_variant_get_child(parameters, 0, "&s", &algorithm);
            // Plain sessions only: a client asking for encryption first hears so and asks again.
            if (std::string(algorithm) != "plain") {
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                           "plain sessions only");
                return;
            }
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(vo)", g_variant_new_string(""), kSessionPath));
        } else if (name == "SearchItems" && std::string(interface) == "org.freedesktop.Secret.Service") {
            GVariant* wanted = g_variant_get_child_value(parameters, 0);
            auto found = self->search(attributesOf(wanted));
            g_variant_unref(wanted);
            // The first list holds unlocked items and the second locked ones, which is empty
            // because nothing here is ever locked.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao@ao)", paths(found), paths({})));
        } else if (name == "SearchItems") {
            GVariant* wanted = g_variant_get_child_value(parameters, 0);
            auto found = self->search(attributesOf(wanted));
            g_variant_unref(wanted);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao)", paths(found)));
        } else if (name == "Unlock") {
            // Whatever was asked for is reported as unlocked, and the path / says that no prompt
            // is needed.
            GVariant* asked = g_variant_get_child_value(parameters, 0);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao@o)", asked, g_variant_new_object_path("/")));
        } else if (name == "ReadAlias") {
            // Any alias leads to the one collection.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kCollectionPath));
        } else if (name == "GetSecrets") {
            GVariant* asked = g_variant_get_child_value(parameters, 0);
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("a{o(oayays)}"));
            GVariantIter iter;
            g_variant_iter_init(&iter, asked);
            const char* item = nullptr;
            {
                std::lock_guard lock(self->itemsMutex_);
                // The paths are borrowed from the request, which is therefore released only after
                // the loop. A path with no item is left out of the answer.
                while (g_variant_iter_next(&iter, "&o", &item)) {
                    auto found = self->items_.find(item);
                    if (found != self->items_.end())
                        g_variant_builder_add(&builder, "{o@(oayays)}", item, secretVariant(found->second.secret));
                }
            }
            g_variant_unref(asked);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a{o(oayays)})", g_variant_builder_end(&builder)));
        } else if (name == "GetSecret") {
            std::lock_guard lock(self->itemsMutex_);
            // The item is known by the object path the call was sent to, not by an argument;
            // Delete finds its item the same way.
            auto found = self->items_.find(path);
            std::string secret = found == self->items_.end() ? "" : found->second.secret;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@(oayays))", secretVariant(secret)));
        } else if (name == "CreateItem") {
            GVariant* properties = g_variant_get_child_value(parameters, 0);
            GVariant* secret = g_variant_get_child_value(parameters, 1);
            Item item;
            // Null when the property is missing or has another type. The item then has no
            // attributes.
            if (GVariant* attributes = g_variant_lookup_value(properties, "org.freedesktop.Secret.Item.Attributes",
                                                               G_VARIANT_TYPE("a{ss}"))) {
                item.attributes = attributesOf(attributes);
                g_variant_unref(attributes);
            }
            // The third part of the secret is its value, after the session and the parameters.
            GVariant* value = g_variant_get_child_value(secret, 2);
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &size, 1));
            // An empty array gives a null pointer with size 0, so an empty text stands in for it.
            item.secret.assign(bytes ? bytes : "", size);
            g_variant_unref(value);
            g_variant_unref(secret);
            g_variant_unref(properties);
            std::string itemPath;
            {
                std::lock_guard lock(self->itemsMutex_);
                // Replacing: an item with the same attributes takes the new secret.
                for (auto& [existing, held] : self->items_)
                    if (held.attributes == item.attributes) itemPath = existing;
                // An empty path means that no held item has these attributes. The counter goes up
                // before it is used and never comes down, so the first item ends in /1 and the
                // path of a deleted item is not given out again.
                if (itemPath.empty()) {
                    itemPath = kCollectionPath;
                    itemPath += '/';
                    itemPath += std::to_string(++self->counter_);
                    // The id has to be in the item before it is copied into the map, or the object
                    // could not be unregistered later.
                    item.registration = self->registerObject(itemPath, "org.freedesktop.Secret.Item");
                    self->items_[itemPath] = item;
                } else {
                    // The path and the registration stay as they were, so clients holding the path
                    // see the new secret and the number of items does not grow.
                    self->items_[itemPath].secret = item.secret;
                }
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(oo)", itemPath.c_str(), "/"));
        } else if (name == "Delete") {
            {
                std::lock_guard lock(self->itemsMutex_);
                auto found = self->items_.find(path);
                if (found != self->items_.end()) {
                    // Unregistered before the erase, because the id is stored in the item being
                    // erased.
                    g_dbus_connection_unregister_object(self->connection_, found->second.registration);
                    self->items_.erase(found);
                }
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", "/"));
        } else {
            // Of the declared methods only the session's Close gets here, and it has nothing to
            // return.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    // Answers by elimination, so the order counts: first the names that need no item, then the
    // collection's Label and its Items, and at the end the item's Label, with Attributes as the
    // one left over.
    static GVariant* onGet(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                           const gchar* property, GError**, gpointer data) {
        auto* self = static_cast<FakeSecretService*>(data);
        const std::string name = property;
        if (name == "Collections") return paths({kCollectionPath});
        if (name == "Locked") return g_variant_new_boolean(FALSE);
        if (name == "Created" || name == "Modified") return g_variant_new_uint64(0);
        std::lock_guard lock(self->itemsMutex_);
        if (std::string(interface) == "org.freedesktop.Secret.Collection") {
            if (name == "Label") return g_variant_new_string("Login");
            std::vector<std::string> all;
            for (auto& [itemPath, item] : self->items_) all.push_back(itemPath);
            return paths(all);
        }
        auto found = self->items_.find(path);
        if (found == self->items_.end()) return nullptr;
        if (name == "Label") return g_variant_new_string(found->second.label.c_str());
        return attributesVariant(found->second.attributes);
    }

    // Declared first and so destroyed last: the daemon is stopped only after the destructor has
    // joined the thread and the connection to it is closed.
    PrivateSessionBus bus_;
    std::string address_;
    std::thread thread_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    std::vector<guint> registrations_;
    bool owned_ = false;
    // Guards items_ between the service's thread and the test's thread calling items(). The
    // counter changes under it too.
    std::mutex itemsMutex_;
    std::map<std::string, Item> items_;
    int counter_ = 0;
};

}  // namespace

// libsecret keeps one connection to the session bus per process, so this test wants a process of
// its own (ctest gives each test one); repeated within one process it would reach a gone bus.
TEST(KeychainSecretServiceTest, OldFileItemsMoveThereOnceAndItKeepsEveryItem) {
    // The session bus and the Secret Service client are the process's own, made once.
    tallyo::test::inOwnProcess([] {
        FakeSecretService service;
        ASSERT_TRUE(service.running()) << "no private session bus with a Secret Service";
        // Clears any choice of store made outside the test, so the keychain decides by the bus
        // alone.
        ScopedVariable store("TALLYO_KEYCHAIN_STORE", nullptr);
        ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", service.address().c_str());
        tallyo::test::freshHome();

        // What a run without the Secret Service left behind (a keychain on a file keeps to it).
        Keychain& keychain = Keychain::shared();
        Keychain file(keychain.path());
        ASSERT_TRUE(file.store("com.kvt.mate", "13800138000", "old secret").ok());
        ASSERT_TRUE(file.store("com.kvt.mate", "13900139000", "second").ok());

        EXPECT_EQ(keychain.store(), Keychain::Store::SecretService);
        EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "old secret");
        EXPECT_FALSE(fs::exists(keychain.path())) << "the file copy is gone";
        // Only one account was read, yet both items are in the service: the file moves as a whole.
        EXPECT_EQ(service.items().size(), 2u);
        for (const auto& [attributes, secret] : service.items())
            EXPECT_EQ(attributes.at("home"), core::AppHome::root().string()) << "items belong to their app home";

        ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "new secret").ok());
        EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "new secret");
        EXPECT_EQ(service.items().size(), 2u) << "stored again, not twice";
        EXPECT_FALSE(fs::exists(keychain.path())) << "nothing goes back into the file";
        // The other account has to survive this. It shares the service name, so a removal that
        // matched on less than the account would take it as well.
        ASSERT_TRUE(keychain.remove("com.kvt.mate", "13800138000").ok());
        EXPECT_FALSE(keychain.read("com.kvt.mate", "13800138000"));
        EXPECT_EQ(keychain.read("com.kvt.mate", "13900139000"), "second");

        // Another app home sees none of these items.
        tallyo::test::freshHome();
        // The item is still in the service, but its home attribute names the earlier home, so the
        // search does not match it.
        EXPECT_FALSE(Keychain::shared().read("com.kvt.mate", "13900139000"));
    });
}

// Headless runs, sessions whose bus has no Secret Service, and runs told to keep to the file
// keep the owner-only file.
TEST(KeychainSecretServiceTest, WithoutASecretServiceTheFileKeepsTheItems) {
    // The session bus and the Secret Service client are the process's own, made once.
    tallyo::test::inOwnProcess([] {
        // Two buses: this one has nobody keeping secrets, while the service below is on its own
        // and is used by the last case.
        PrivateSessionBus bus;
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        FakeSecretService service;
        ASSERT_TRUE(service.running());
        SilentBus silent;
        ASSERT_FALSE(silent.address().empty());
        // The wait for a bus that never answers is the deadline's; a short one keeps the test quick.
        core::Settings::shared().set("keychain.busDeadline", 0.3);
        // Reloads the settings in a destructor because a failed ASSERT returns from the function
        // early, and the short deadline must not outlast it.
        struct Reload {
            ~Reload() { core::Settings::shared().reload(); }
        } reloadAfter;
        // A null bus address or store means that the variable is removed for the case. The
        // addresses point into the bus objects above, which outlive the loop.
        struct Case {
            const char* name;
            const char* busAddress;
            const char* store;
        };
        const Case cases[] = {
            {"no session bus", nullptr, nullptr},
            {"a session bus where nobody keeps secrets", bus.address().c_str(), nullptr},
            {"a session bus that takes the connection and never answers", silent.address().c_str(), nullptr},
            {"told to keep to the file", service.address().c_str(), "file"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A new home for each case, so an item read back can only be the one this case stored.
            tallyo::test::freshHome();
            ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
            ScopedVariable store("TALLYO_KEYCHAIN_STORE", c.store);
            Keychain& keychain = Keychain::shared();
            EXPECT_EQ(keychain.store(), Keychain::Store::File);
            ASSERT_TRUE(keychain.store("com.kvt.mate", "13800138000", "secret").ok());
            EXPECT_EQ(keychain.read("com.kvt.mate", "13800138000"), "secret");
            struct stat info {};
            ASSERT_EQ(stat(keychain.path().c_str(), &info), 0);
            // The mask drops the file type bits and leaves the permissions: reading and writing
            // for the owner, nothing for others.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        // The last case could reach this service and still had to use the file, so an item here
        // would mean that the setting was passed over.
        EXPECT_TRUE(service.items().empty());
        tallyo::test::freshHome();  // later tests of this process start without these items
    });
}
