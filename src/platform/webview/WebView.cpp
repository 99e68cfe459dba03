#include "platform/webview/WebView.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit/webkit.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <list>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "platform/core/AppHome.h"
#include "platform/core/JsonText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "platform/webview/BridgeScript.h"
#include "platform/webview/Sandbox.h"
#include "platform/webview/extension/CredentialAddress.h"

namespace ui {

namespace {

// Name of the engine's message handler the bridge object posts through. Pages never use it
// directly: a message without this web view's token is refused.
constexpr const char* kHandlerName = "tallyoBridge";
// The script world and message handler through which the main document tells of a person's
// input; the page's own scripts run in another world and can neither reach nor imitate them.
constexpr const char* kInputWorld = "tallyoInput";
constexpr const char* kInputHandlerName = "tallyoInput";
// The script world and message handler (with a reply) through which every frame takes each paste's
// text from the app (pasteScript). The engine would read it through GDK, with no bound and no
// deadline, and GDK is told nothing of other programs' selections: the app reads them itself, with
// its bounds and deadlines (ui::Clipboard).
constexpr const char* kPasteWorld = "tallyoPaste";
constexpr const char* kPasteHandlerName = "tallyoPaste";
// How long after the main document began answering a person's press, release, click or key a
// navigation it starts may still be the person's, by the page's own clock, when what the input
// queued without delay runs late (a busy or starved page): the input's dispatch and that work
// fit in it, a page timer set half a second later does not.
constexpr double kPersonWindowSeconds = 0.4;
// And by the app's clock, from when it heard of the input, as long as a browser keeps a person's
// activation: the page's messages come at once, so this only ends what a page left unsaid. The
// input's own work may run that late on a page busy in its handlers (a form's submit handler
// checking what was typed) or in a starved process.
constexpr double kActivationSeconds = 5;
// The web-process module's message naming the frame of the dialog that follows.
constexpr const char* kDialogFrameMessage = "tallyo-dialog-frame";
// Announced navigations kept for their question at most; more are never in flight at once.
constexpr size_t kAnnouncedLimit = 32;

// The engine's signals and answers reach the app outside the run loop's tasks and timers, and the
// window draws again after a turn of the loop that did work: what the app does in them (an alert a
// screen raises at a navigation question, a HUD a finished load takes away) is drawn in the next
// frame because each leaves the loop a task, which makes its turn one that worked.
void engineCalledIn() {
    core::RunLoop::main().post([] {});
}

// Monotonic seconds.
double steadySeconds() { return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC; }

// The engine's navigate events (its Navigation API) tell a navigation of the main document from
// one of its frames, which the engine's navigation question does not; a page sees the API too.
void enableNavigationEvents(WebKitSettings* settings) {
    static WebKitFeature* feature = [] {
        WebKitFeature* found = nullptr;
        WebKitFeatureList* features = webkit_settings_get_all_features();
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
            WebKitFeature* candidate = webkit_feature_list_get(features, i);
            if (g_strcmp0(webkit_feature_get_identifier(candidate), "NavigationAPI") == 0)
                found = webkit_feature_ref(candidate);
        }
        webkit_feature_list_unref(features);
        return found;
    }();
    if (feature) webkit_settings_set_feature_enabled(settings, feature, TRUE);
}

// Lower-cased scheme of an address; empty when it has none.
std::string schemeOf(const std::string& url) {
    const char* scheme = g_uri_peek_scheme(url.c_str());  // interned by GLib, not freed
    return scheme ? scheme : "";
}

bool isPageCommandScheme(const std::string& url) {
    std::string scheme = schemeOf(url);
    return scheme == "kvthelper" || scheme == "helper";
}

// Page commands are decided before any load; a command that still gets through (the owner let
// it load) is answered here with an error, so nothing leaves the machine.
void refuseCommandRequest(WebKitURISchemeRequest* request, gpointer) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "page command addresses are not loaded");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// A page's paste waiting for the app's read of a selection: the engine's reply, answered with the
// text once it comes, or with an error when its web view or the engine ends first, so that
// nothing of a paste outlives them. By the paste's number.
struct PendingPaste {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    const void* impl = nullptr;  // the web view's it came to
};
std::map<uint64_t, PendingPaste> pendingPastes;
uint64_t pastesAsked = 0;

// Answers paste `number` and lets it go: with [text, cut] where `text` is given, with null where
// there is nothing to paste, or with an error where `ended` (no page waits for it any more).
void settlePaste(uint64_t number, const std::string* text, bool cut, bool ended = false) {
    auto found = pendingPastes.find(number);
    if (found == pendingPastes.end()) return;
    const PendingPaste paste = found->second;
    pendingPastes.erase(found);
    if (ended) {
        webkit_script_message_reply_return_error_message(paste.reply, "the web view ended");
    } else if (text) {
        // A value, never script source: the text may hold anything.
        GBytes* bytes = g_bytes_new(text->data(), text->size());
        GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
        g_ptr_array_add(items, jsc_value_new_string_from_bytes(paste.context, bytes));
        g_ptr_array_add(items, jsc_value_new_boolean(paste.context, cut));
        JSCValue* answer = jsc_value_new_array_from_garray(paste.context, items);
        webkit_script_message_reply_return_value(paste.reply, answer);
        g_object_unref(answer);
        g_ptr_array_unref(items);
        g_bytes_unref(bytes);
    } else {
        JSCValue* nothing = jsc_value_new_null(paste.context);
        webkit_script_message_reply_return_value(paste.reply, nothing);
        g_object_unref(nothing);
    }
    webkit_script_message_reply_unref(paste.reply);
    g_object_unref(paste.context);
}

// Ends the pastes of the web view `impl` (null: every web view's).
void endPastes(const void* impl) {
    std::vector<uint64_t> ending;
    for (const auto& [number, paste] : pendingPastes)
        if (!impl || paste.impl == impl) ending.push_back(number);
    for (uint64_t number : ending) settlePaste(number, nullptr, false, true);
}

// GTK with a display to draw on; WebKit aborts the process when it starts without one.
bool displayReady() {
    if (!gtk_is_initialized() && !gtk_init_check()) return false;
    return gdk_display_get_default() != nullptr;
}

// The engine's context and network sessions web views are made with: the app's own, not the
// engine's defaults, which live as long as the process and keep its processes running; made with
// the first web view, and again after endEngine.
WebKitWebContext* engineContext = nullptr;
WebKitNetworkSession* engineSession = nullptr;
WebKitNetworkSession* credentialEngineSession = nullptr;
// What endEngine let go, each until it is finalized: web views, or the engine's own work, may
// hold it a while longer.
std::list<GObject*> endingEngine;

// GTK and the shared engine state, set up on the main thread. False without a display.
bool engineReady() {
    static const bool ready = displayReady() && webSandbox().usable;
    if (ready && !engineContext) {
        // The engine's processes inherit the mask and write the cache and storage with it: owner-only,
        // as every file of the app's own is.
        ::umask(S_IRWXG | S_IRWXO);
        engineContext = webkit_web_context_new();
        const char* extensions = g_getenv("TALLYO_WEB_EXTENSIONS_DIR");
        webkit_web_context_set_web_process_extensions_directory(engineContext,
                                                                extensions ? extensions : TALLYO_WEB_EXTENSIONS_DIR);
        for (const char* scheme : {"kvthelper", "helper"})
            webkit_web_context_register_uri_scheme(engineContext, scheme, refuseCommandRequest, nullptr, nullptr);
    }
    return ready;
}

// What a load or script is told when there is no engine to run it.
std::string unavailableText() {
    const auto& sandbox = webSandbox();
    if (!sandbox.reason.empty()) return "web pages cannot open: " + sandbox.reason;
    return "the web engine is not available";
}

// Cookies and the page cache live in the app home, like the rest of the app's data.
WebKitNetworkSession* networkSession() {
    if (!engineSession) {
        auto data = core::AppHome::library() / "WebKit";
        auto cache = core::AppHome::caches() / "WebKit";
        if (core::makeOwnerOnlyDirectories(data) && core::makeOwnerOnlyDirectories(cache))
            engineSession = webkit_network_session_new(data.c_str(), cache.c_str());
        else
            engineSession = webkit_network_session_new_ephemeral();
    }
    return engineSession;
}

// Pages whose address carries a credential: one session, in memory only, for the run's views of
// them, so their cookies last as long as the run.
WebKitNetworkSession* credentialSession() {
    if (!credentialEngineSession) credentialEngineSession = webkit_network_session_new_ephemeral();
    return credentialEngineSession;
}

std::string randomToken() {
    std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += digits[device() % 16];
    return token;
}

WebNavigationType navigationTypeOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationType::FormResubmitted;
        default: return WebNavigationType::Other;
    }
}

std::string dumpJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value the engine handed back, as JSON: undefined and null give null; values JSON cannot
// hold (functions, symbols) give null as well.
Json jsonOf(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return nullptr;
    char* text = jsc_value_to_json(value, 0);
    if (!text) return nullptr;
    Json parsed = core::parseJson(text);
    g_free(text);
    return parsed.is_discarded() ? Json(nullptr) : parsed;
}

bool isScriptName(const std::string& name) {
    if (name.empty()) return false;
    bool start = true;
    for (char c : name) {
        if (c == '.') {
            if (start) return false;
            start = true;
            continue;
        }
        bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
        bool digit = std::isdigit(static_cast<unsigned char>(c));
        if (!(letter || (digit && !start))) return false;
        start = false;
    }
    return !start;
}

}  // namespace

std::string webHostOf(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    const char* host = g_uri_get_host(uri);
    std::string result = host ? host : "";
    g_uri_unref(uri);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isWebAddress(const std::string& url) { return !webOriginOf(url).empty(); }

std::string webOriginOf(const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    int port = g_uri_get_port(uri);
    g_uri_unref(uri);
    std::string host = webHostOf(url);
    if ((scheme != "http" && scheme != "https") || host.empty()) return {};
    if (port < 0) port = scheme == "https" ? 443 : 80;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return scheme + "://" + host + ":" + std::to_string(port);
}

// ---- Impl ----

class WebView::Impl : public std::enable_shared_from_this<Impl> {
public:
    WebView* owner = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    GCancellable* cancellable = nullptr;
    std::vector<gulong> viewSignals;
    gulong messageSignal = 0;
    gulong inputSignal = 0;
    gulong pasteSignal = 0;

    std::vector<std::string> allowedHosts;
    std::vector<std::string> methods;
    std::map<std::string, std::optional<std::string>> values;
    std::string token = randomToken();
    std::string customUserAgent;
    bool failed = false;
    // The last drawn picture of the page, so a drawing of the view tree (a screenshot, a
    // window without the live widget) shows the page too. Pending from the moment a load is
    // asked for (the engine says it started only once a web process runs the page, which may be
    // seconds) until the picture of its end is taken, the load failed or it was refused.
    std::shared_ptr<const render::Image> pagePicture;
    bool picturePending = false;
    bool pictureReported = false;
    // Scripts the app ran in the page whose answer has not come: what a screen shows from the
    // page (its title, read once the load finishes) arrives with them.
    int evaluationsPending = 0;
    // The app's requests to the page's process (its scripts, a picture of the page) not answered
    // yet: each holds the engine's view until its answer.
    int engineCallsPending = 0;
    // A load was asked for and has not started yet.
    bool loadAsked = false;
    // A new-window navigation the owner allowed, loaded in place without asking twice.
    std::string approvedURL;
    // The load about to start, then the load under way, is such a new-window navigation.
    bool newWindowPending = false;
    bool newWindowLoad = false;
    // The address of the document that runs now, taken when its load committed. The engine's
    // own address moves on as soon as a new load starts, while the old document still runs and
    // can still send commands, so bridge and command decisions read this one.
    std::string committedURL;
    // The running document holds (or held) a frame whose document came from outside the
    // allow-list. The engine tells neither which frame a navigation comes from nor which it
    // aims at, so this is what keeps a frame's commands from passing for the page's own: while
    // it is set, no command is taken. It is learnt from each frame's response, which a page
    // restored from the page cache would not give again; so views with the bridge keep no
    // page cache, and every return to a page loads it, and its frames, afresh.
    bool outsideFrame = false;
    // WebKit reports a script's a.click() and form.submit() as a clicked link and a submitted
    // form, gives the user gesture to whatever runs while a person acts, to the timers that code
    // sets (and to what it does to the page's frames), and to the app's own scripts, and tells
    // neither which frame a navigation moves nor when it was made. So the main document's watch
    // (personInputScript) tells of each person's input and announces each of its own
    // navigations with the input it answers; a navigation is a person's only with a gesture
    // and an announcement for a live input, and only the first one of that input
    // (takenInput): one input opens at most one page, whatever its handlers click.
    // The person's last input on the main document (its number, from the page), and when the
    // app heard of it.
    int64_t personInput = 0;
    double personInputHeard = 0;
    // While evaluateScriptAndWait acts for the person: its (negative) input number, else 0.
    int64_t evaluationInput = 0;
    int64_t evaluationInputs = 0;
    // The input whose navigation has been made.
    int64_t takenInput = 0;
    struct Announced {
        std::string url;
        int64_t input;
        double heard;
    };
    std::vector<Announced> announced;
    // Documents that replaced the one before (commits), and ended processes: a document that
    // leaves runs nothing more of what it queued.
    int64_t documentsGone = 0;

    ~Impl() {
        endPageDialogs();
        endPastes(this);
        if (cancellable) {
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        dropView();
        if (content) {
            if (messageSignal) g_signal_handler_disconnect(content, messageSignal);
            if (inputSignal) g_signal_handler_disconnect(content, inputSignal);
            if (pasteSignal) g_signal_handler_disconnect(content, pasteSignal);
            webkit_user_content_manager_unregister_script_message_handler(content, kHandlerName, nullptr);
            webkit_user_content_manager_unregister_script_message_handler(content, kInputHandlerName, kInputWorld);
            webkit_user_content_manager_unregister_script_message_handler(content, kPasteHandlerName, kPasteWorld);
            g_object_unref(content);
        }
    }

    void create() {
        if (!engineReady()) return;
        cancellable = g_cancellable_new();
        content = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler(content, kHandlerName, nullptr);
        std::string signal = std::string("script-message-received::") + kHandlerName;
        messageSignal = g_signal_connect(content, signal.c_str(), G_CALLBACK(onMessage), this);
        webkit_user_content_manager_register_script_message_handler(content, kInputHandlerName, kInputWorld);
        signal = std::string("script-message-received::") + kInputHandlerName;
        inputSignal = g_signal_connect(content, signal.c_str(), G_CALLBACK(onPersonInput), this);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kPasteHandlerName, kPasteWorld);
        signal = std::string("script-message-with-reply-received::") + kPasteHandlerName;
        pasteSignal = g_signal_connect(content, signal.c_str(), G_CALLBACK(onPaste), this);
        WebKitSettings* settings = webkit_settings_new();
        enableNavigationEvents(settings);
        makeView(networkSession(), settings);
        g_object_unref(settings);
        installScripts();
    }

    // The engine's view, in `session`, with `settings` and this web view's scripts.
    void makeView(WebKitNetworkSession* session, WebKitSettings* settings) {
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engineContext, "network-session",
                                            session, "user-content-manager", content, "settings", settings, nullptr));
        g_object_ref_sink(view);
        viewSignals.push_back(g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this));
        viewSignals.push_back(g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this));
        viewSignals.push_back(g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this));
        viewSignals.push_back(g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), this));
        viewSignals.push_back(g_signal_connect(view, "script-dialog", G_CALLBACK(beforeScriptDialog), nullptr));
        viewSignals.push_back(g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this));
        viewSignals.push_back(g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this));
        viewSignals.push_back(g_signal_connect(view, "user-message-received", G_CALLBACK(onUserMessage), this));
    }

    // Lets the engine's view go, and its page with it.
    void dropView() {
        if (!view) return;
        for (gulong id : std::exchange(viewSignals, {})) g_signal_handler_disconnect(view, id);
        // A page whose dialogs were stopped may be asking on in a loop that nothing else
        // ends: its process goes with the view, not when the engine's watchdog notices it.
        // So does one that has yet to answer the app: its page may be stuck in its own work,
        // and the request would hold the view, and the engine, as long.
        if (dialogsStopped || engineCallsPending > 0) webkit_web_view_terminate_web_process(view);
        webkit_web_view_stop_loading(view);
        g_object_unref(std::exchange(view, nullptr));
    }

    // A page whose address carries a credential is loaded in the session that writes nothing to
    // disk: the engine's disk cache, and its record of which subresources a page loads (kept
    // whatever the page's own request asks), would hold the address in the clear. A view cannot
    // change session, so the engine's view is made again there, with the same settings and
    // scripts; the page it showed goes. It stays there for what it loads after.
    void takeSessionFor(const std::string& url) {
        if (!view || !carriesCredential(url.c_str())) return;
        WebKitNetworkSession* session = credentialSession();
        if (webkit_web_view_get_network_session(view) == session) return;
        auto* settings = WEBKIT_SETTINGS(g_object_ref(webkit_web_view_get_settings(view)));
        endPageDialogs();
        endPastes(this);
        dropView();
        ++documentsGone;
        committedURL.clear();
        makeView(session, settings);
        g_object_unref(settings);
        if (owner) {
            fitViewport(owner->bounds());
            owner->setNeedsDisplay();  // the window lays the new view where the old one was
        }
    }

    // A widget with no parent gets no size from GTK; give it the view's, so the page has a
    // viewport to lay out in. Inside the desktop window the window's layout decides.
    void fitViewport(const Rect& bounds) {
        if (!view || gtk_widget_get_parent(GTK_WIDGET(view))) return;
        GtkAllocation allocation = {0, 0, std::max(0, static_cast<int>(bounds.width)),
                                    std::max(0, static_cast<int>(bounds.height))};
        gtk_widget_size_allocate(GTK_WIDGET(view), &allocation, -1);
    }

    bool allowed(const std::string& url) const {
        std::string origin = webOriginOf(url);
        return !origin.empty() && std::find(allowedHosts.begin(), allowedHosts.end(), origin) != allowedHosts.end();
    }

    std::string pageURL() const {
        const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
        return uri ? uri : "";
    }

    // The address of the document running now (empty before the first commit).
    const std::string& documentURL() const { return committedURL; }

    // The HTTP status of the main frame's document; 0 when it has none.
    int mainResponseStatus() const {
        WebKitWebResource* resource = view ? webkit_web_view_get_main_resource(view) : nullptr;
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
    }

    // The scripts every page of this web view gets before its own: the user agent it reads, in
    // every frame, the bridge, in the top frame of allowed hosts, and the watch on a person's
    // input, in the top frame only: a frame's document never makes a person's navigation.
    void installScripts() {
        if (!content) return;
        webkit_user_content_manager_remove_all_scripts(content);
        auto add = [&](const std::string& source, WebKitUserContentInjectedFrames frames, const char* world = nullptr) {
            const auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
            WebKitUserScript* script =
                world ? webkit_user_script_new_for_world(source.c_str(), frames, start, world, nullptr, nullptr)
                      : webkit_user_script_new(source.c_str(), frames, start, nullptr, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        };
        add(personInputScript(kInputHandlerName, kPersonWindowSeconds), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, kInputWorld);
        add(pasteScript(kPasteHandlerName), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kPasteWorld);
        if (!customUserAgent.empty()) add(userAgentScript(customUserAgent), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
        if (!allowedHosts.empty())
            add(bridgeInstallScript(kBridgeObject, kHandlerName, token, allowedHosts, methods, values),
                WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    }

    // Runs `call` on the main run loop later, only while this web view and its owner live.
    void post(std::function<void(WebView&)> call) {
        std::weak_ptr<Impl> weak = weak_from_this();
        core::RunLoop::main().post([weak, call = std::move(call)] {
            auto self = weak.lock();
            if (self && self->owner) call(*self->owner);
        });
    }

    void reportDenied(const std::string& page, const std::string& what) {
        post([page, what](WebView& owner) {
            if (auto callback = owner.onBridgeDenied) callback(page, what);
        });
    }

    // ---- engine signals ----

    // The web-process module names the frame of each dialog just before it comes.
    static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (g_strcmp0(webkit_user_message_get_name(message), kDialogFrameMessage) != 0) return FALSE;
        GVariant* parameters = webkit_user_message_get_parameters(message);
        self->dialogFrameURL =
            parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameters, nullptr) : "";
        return TRUE;
    }

    // Ahead of the page's dialog, which the app shows as its own alert.
    static gboolean beforeScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer) {
        engineCalledIn();
        return FALSE;  // answered by onScriptDialog
    }

    // "start:<n>", "more:<n>", "nav:<n>:<address>" and "unasked:<n>:<address>" from the main
    // document's watch (see personInputScript).
    static void onPersonInput(WebKitUserContentManager*, JSCValue* value, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        std::string message = text ? text : "";
        g_free(text);
        const size_t colon = message.find(':');
        if (colon == std::string::npos) return;
        const std::string kind = message.substr(0, colon);
        char* end = nullptr;
        const int64_t input = g_ascii_strtoll(message.c_str() + colon + 1, &end, 10);
        if (input < 0) return;
        if (kind == "start" || kind == "more") {
            if (input == 0) return;
            // A new input may make a navigation again; its release or click goes on with what
            // the press left. What earlier inputs announced counts no more.
            if (kind == "start") self->announced.clear();
            self->personInput = input;
            self->personInputHeard = steadySeconds();
        } else if (kind == "nav" && end && *end == ':') {
            // A link's click and the navigation it starts announce one address twice; the
            // latest word on an address is the one that counts.
            const std::string url = end + 1;
            auto& list = self->announced;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Announced& a) { return a.url == url; }),
                       list.end());
            if (list.size() >= kAnnouncedLimit) list.erase(list.begin());
            list.push_back({url, input, steadySeconds()});
        } else if (kind == "unasked" && end && *end == ':') {
            self->askUnasked(end + 1, input);
        }
    }

    // A page's paste (see pasteScript): "clipboard" or "primary" asks for that selection's text,
    // read as the app's own fields read it and held to what one insertion takes, the rest cut;
    // "cut" and "dropped" tell what became of an answer, which the person hears of as in the
    // app's fields: a cut text, and a text that came once no editable place had the focus.
    static gboolean onPaste(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        const std::string message = text ? text : "";
        g_free(text);
        const uint64_t number = ++pastesAsked;
        pendingPastes[number] = {webkit_script_message_reply_ref(reply),
                                 JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), self};
        if (message != "clipboard" && message != "primary") {
            if (message == "cut") self->notice(kInsertionCutNotice);
            else if (message == "dropped") self->notice(kPasteFailedNotice);
            settlePaste(number, nullptr, false);
            return TRUE;
        }
        std::weak_ptr<Impl> weak = self->weak_from_this();
        auto read = [number, weak](ClipboardText got) {
            engineCalledIn();
            if (!pendingPastes.count(number)) return;
            if (got.failed) {
                if (auto impl = weak.lock()) impl->notice(kPasteFailedNotice);
                return settlePaste(number, nullptr, false);
            }
            if (!got.text || got.text->empty()) return settlePaste(number, nullptr, false);
            const std::string kept = fittingStart("", {0, 0}, *got.text, kMaxInsertedUnits);
            settlePaste(number, &kept, kept.size() < got.text->size());
        };
        if (message == "primary") Clipboard::shared().readPrimaryText(read);
        else Clipboard::shared().readText(read);
        return TRUE;
    }

    // ---- the edit menu of a page's field ----

    // A person's right click (or menu key) in an editable place of the page opens the app's edit
    // menu there, as in the app's own fields: the engine's menu is neither the app's look nor in its
    // language, and it is placed as the toolkit likes, past the window's edge. Its items act through
    // the engine's editing in the focused frame; its paste is the engine's, which the paste script
    // takes like any other. Elsewhere on the page the engine's own menu stays.
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!webkit_hit_test_result_context_is_editable(hit)) return FALSE;
        engineCalledIn();
        // Where the menu points: the click, in the view's coordinates; the view's middle for a key.
        Rect target{0, 0, 1, 1};
        if (self->owner) target = {self->owner->bounds().width / 2, self->owner->bounds().height / 2, 1, 1};
        GtkWidget* widget = GTK_WIDGET(self->view);
        GtkNative* native = gtk_widget_get_native(widget);
        double x = 0, y = 0;
        if (GdkEvent* event = webkit_context_menu_get_event(menu); event && native && gdk_event_get_position(event, &x, &y)) {
            double sx = 0, sy = 0;
            gtk_native_get_surface_transform(native, &sx, &sy);
            graphene_point_t at = GRAPHENE_POINT_INIT(float(x - sx), float(y - sy)), inView{};
            if (gtk_widget_compute_point(GTK_WIDGET(native), widget, &at, &inView)) target = {inView.x, inView.y, 1, 1};
        }
        // What the engine can do with the field's selection and edits decides the items.
        auto offer = std::make_shared<EditOffer>();
        offer->target = target;
        self->askEditable(offer, WEBKIT_EDITING_COMMAND_CUT, &EditOffer::cut);
        self->askEditable(offer, WEBKIT_EDITING_COMMAND_COPY, &EditOffer::copy);
        self->askEditable(offer, WEBKIT_EDITING_COMMAND_UNDO, &EditOffer::undo);
        self->askEditable(offer, WEBKIT_EDITING_COMMAND_REDO, &EditOffer::redo);
        std::weak_ptr<Impl> weak = self->weak_from_this();
        self->askPasteEdit("undo", false, [weak, offer](bool can) {
            if (auto impl = weak.lock()) impl->answered(*offer, &EditOffer::undo, can);
        });
        self->askPasteEdit("redo", false, [weak, offer](bool can) {
            if (auto impl = weak.lock()) impl->answered(*offer, &EditOffer::redo, can);
        });
        return TRUE;
    }

    // The edit menu about to show: what it offers, once the engine said what it can do in the field.
    struct EditOffer {
        Rect target;
        bool cut = false;
        bool copy = false;
        bool undo = false;
        bool redo = false;
        int answers = 0;
    };

    void askEditable(const std::shared_ptr<EditOffer>& offer, const char* command, bool EditOffer::*can) {
        using Asked = std::tuple<std::weak_ptr<Impl>, std::shared_ptr<EditOffer>, bool EditOffer::*>;
        ++engineCallsPending;
        webkit_web_view_can_execute_editing_command(
            view, command, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
                GError* error = nullptr;
                const bool can = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, &error);
                const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (error) g_error_free(error);
                auto self = std::get<0>(*asked).lock();
                if (cancelled || !self) return;
                engineCalledIn();
                --self->engineCallsPending;
                self->answered(*std::get<1>(*asked), std::get<2>(*asked), can);
            },
            new Asked(weak_from_this(), offer, can));
    }

    // The menu shows once the engine and the paste script have answered; an item is offered when
    // either can act.
    void answered(EditOffer& offer, bool EditOffer::*item, bool can) {
        offer.*item = offer.*item || can;
        if (++offer.answers == 6) showEditMenu(offer);
    }

    // Asks the paste script whether a text area's paste can be undone or made again (`command`),
    // or (`act`) has it done; `then` hears whether it can (did). Not called when this web view is
    // released first; a page without the script, or one that fails, answers no.
    void askPasteEdit(const char* command, bool act, std::function<void(bool)> then) {
        if (!view) return;
        callInWorld(std::string("return tallyoPasteEdit('") + command + "', " + (act ? "true" : "false") + ") === true;",
                    kPasteWorld, std::move(then));
    }

    void showEditMenu(const EditOffer& offer) {
        if (!owner || !owner->window()) return;
        std::weak_ptr<Impl> weak = weak_from_this();
        auto item = [weak](const char* title, const char* command) {
            return MenuItem{title, [weak, command] {
                                auto impl = weak.lock();
                                if (!impl || !impl->view) return;
                                // The person goes on in the page: its keys are the page's again.
                                gtk_widget_grab_focus(GTK_WIDGET(impl->view));
                                // A text area's paste is undone and made again by the paste script,
                                // as by the keys: it is not in the engine's list.
                                const bool edit = command == std::string(WEBKIT_EDITING_COMMAND_UNDO) ||
                                                  command == std::string(WEBKIT_EDITING_COMMAND_REDO);
                                if (!edit) return webkit_web_view_execute_editing_command(impl->view, command);
                                impl->askPasteEdit(command == std::string(WEBKIT_EDITING_COMMAND_UNDO) ? "undo" : "redo",
                                                   true, [weak, command](bool done) {
                                                       auto impl = weak.lock();
                                                       if (!done && impl && impl->view)
                                                           webkit_web_view_execute_editing_command(impl->view, command);
                                                   });
                            }};
        };
        std::vector<MenuItem> items;
        if (offer.cut) items.push_back(item(kCutTitle, WEBKIT_EDITING_COMMAND_CUT));
        if (offer.copy) items.push_back(item(kCopyTitle, WEBKIT_EDITING_COMMAND_COPY));
        items.push_back(item(kPasteTitle, WEBKIT_EDITING_COMMAND_PASTE));
        items.push_back(item(kSelectAllTitle, WEBKIT_EDITING_COMMAND_SELECT_ALL));
        if (offer.undo) items.push_back(item(kUndoTitle, WEBKIT_EDITING_COMMAND_UNDO));
        if (offer.redo) items.push_back(item(kRedoTitle, WEBKIT_EDITING_COMMAND_REDO));
        auto& menu = MenuController::shared();
        menu.setMenuItems(std::move(items));
        menu.setTargetRect(offer.target, owner->shared_from_this());
        menu.setMenuVisible(true);
    }

    // A word about what an input did with a paste, over the window.
    void notice(const char* text) {
        if (owner)
            if (auto window = owner->window()) ProgressHUD::showNotice(window, text);
    }

    // A link the engine refused without asking (a local file from a web page), which the main
    // document's input `input` followed: when that input is live and has made no navigation yet,
    // the owner is asked about it as a person's tap, so the person hears of it; it loads either
    // way never. It is the input's navigation from now on.
    void askUnasked(const std::string& url, int64_t input) {
        engineCalledIn();
        const double now = steadySeconds();
        const int64_t by = input > 0 ? (input == personInput && now - personInputHeard <= kActivationSeconds ? input : 0)
                                     : evaluationInput;
        if (!by || by == takenInput) return;
        takenInput = by;
        announced.erase(std::remove_if(announced.begin(), announced.end(), [&](const Announced& a) { return a.url == url; }),
                        announced.end());
        auto keep = shared_from_this();
        if (owner)
            if (auto ask = owner->shouldStartLoad) ask({url, WebNavigationType::LinkClicked, true});
    }

    // The input a navigation to `url` answers, when the main document just announced it as its
    // own: the person's input it named, while that input is live by the app's clock too, or the
    // evaluation acting for the person. 0 otherwise. Takes the announcement.
    int64_t answeredInput(const std::string& url) {
        auto found = std::find_if(announced.begin(), announced.end(), [&](const Announced& a) { return a.url == url; });
        if (found == announced.end()) return 0;
        const Announced announcement = *found;
        announced.erase(found);
        // The question follows its announcement at once; one left over from a link whose
        // click did not move (its handler stopped it) tells nothing of a later navigation.
        const double now = steadySeconds();
        if (now - announcement.heard > kPersonWindowSeconds) return 0;
        if (announcement.input > 0)
            return announcement.input == personInput && now - personInputHeard <= kActivationSeconds
                       ? announcement.input
                       : 0;
        return evaluationInput;
    }

    // The navigation as the owner is told it: made by a person only as shouldStartLoad says,
    // and only then a clicked link or a submitted form.
    WebNavigation navigationOf(WebKitNavigationAction* action, std::string url) {
        WebNavigation navigation{std::move(url), navigationTypeOf(webkit_navigation_action_get_navigation_type(action)),
                                 false};
        const int64_t input = answeredInput(navigation.url);
        if (input && input != takenInput && webkit_navigation_action_is_user_gesture(action)) {
            navigation.madeByPerson = true;
            takenInput = input;
        }
        if (!navigation.madeByPerson && (navigation.type == WebNavigationType::LinkClicked ||
                                         navigation.type == WebNavigationType::FormSubmitted))
            navigation.type = WebNavigationType::Other;
        return navigation;
    }

    static void onMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        std::string page = self->documentURL();
        if (!self->allowed(page)) {
            self->reportDenied(page, "bridge message");
            return;
        }
        Json message = jsc_value_is_string(value) ? [&] {
            char* text = jsc_value_to_string(value);
            Json parsed = core::parseJson(text ? text : "");
            g_free(text);
            return parsed;
        }() : Json();
        bool wellFormed = message.is_object() && message.value("token", Json()).is_string() &&
                          message["token"].get<std::string>() == self->token &&
                          message.value("method", Json()).is_string() && message.value("args", Json()).is_array();
        if (!wellFormed) {
            self->reportDenied(page, "bridge message");
            return;
        }
        std::string method = message["method"].get<std::string>();
        if (std::find(self->methods.begin(), self->methods.end(), method) == self->methods.end()) {
            self->reportDenied(page, method);
            return;
        }
        Json args = std::move(message["args"]);
        self->post([method, args = std::move(args)](WebView& owner) {
            if (auto callback = owner.onBridgeCall) callback(method, args);
        });
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // Nothing is downloaded: what the engine cannot show is dropped.
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // A frame's document from outside the allow-list: from now until the next page
            // commits, no command is taken.
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
                const char* frame = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
                if (!self->allowed(frame ? frame : "")) self->outsideFrame = true;
            }
            if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        auto keep = self->shared_from_this();
        engineCalledIn();
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string url = raw ? raw : "";
        bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

        if (!newWindow && !self->approvedURL.empty() && url == self->approvedURL) {
            self->approvedURL.clear();
            self->newWindowPending = true;
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        if (isPageCommandScheme(url)) {
            // A page's own commands are navigations its script or its links start. One reached
            // through a server's redirect is no page's: a frame redirected to a command is judged
            // before its response marks it as outside, and a link of the page to another site
            // may be answered with one while the page still runs.
            std::string page = self->documentURL();
            if (!self->allowed(page) || self->outsideFrame || webkit_navigation_action_is_redirect(action)) {
                webkit_policy_decision_ignore(decision);
                self->reportDenied(page, url);
                return TRUE;
            }
        }
        bool start = true;
        if (self->owner) {
            if (auto ask = self->owner->shouldStartLoad)
                start = ask(self->navigationOf(action, url));
        }
        if (!start) {
            webkit_policy_decision_ignore(decision);
            // The load asked for will not start: nothing to wait for.
            if (!newWindow && self->loadAsked) {
                self->loadAsked = false;
                self->picturePending = false;
            }
        } else if (newWindow) {
            // No second window here: an allowed new-window link opens in this web view.
            webkit_policy_decision_ignore(decision);
            if (self->view) {
                self->approvedURL = url;
                webkit_web_view_load_request(self->view, webkit_navigation_action_get_request(action));
            }
        } else {
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }

    // A load is asked for: drawings wait for its picture from now on.
    void expectPicture() {
        loadAsked = true;
        picturePending = true;
        reportPicture(shared_from_this());
    }

    // Screenshots wait while a page's picture, or an answer of the page to the app's script, is
    // on its way.
    void reportPicture(const std::shared_ptr<Impl>& self) {
        if (pictureReported) return;
        pictureReported = true;
        std::weak_ptr<Impl> weak = self;
        ui::PendingContent::add(self, [weak] {
            auto impl = weak.lock();
            return !impl || (!impl->picturePending && impl->evaluationsPending == 0);
        });
    }

    void takePicture(const std::shared_ptr<Impl>& self) {
        ++engineCallsPending;
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
                                     onPicture, new std::weak_ptr<Impl>(self));
    }

    static void onPicture(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<Impl>> weak(static_cast<std::weak_ptr<Impl>*>(data));
        GError* error = nullptr;
        GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) g_error_free(error);
        std::shared_ptr<const render::Image> picture;
        if (texture) {
            // The engine's pixels as they are: no encoding to decode again on the main thread.
            picture = render::Image::fromPixels(
                gdk_texture_get_width(texture), gdk_texture_get_height(texture),
                [texture](unsigned char* rows, size_t stride) { gdk_texture_download(texture, rows, stride); });
            g_object_unref(texture);
        }
        auto self = weak->lock();
        if (!self) return;
        engineCalledIn();
        --self->engineCallsPending;
        self->picturePending = false;
        if (!picture) return;
        self->pagePicture = std::move(picture);
        if (self->owner) self->owner->setNeedsDisplay();
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->shared_from_this();
        engineCalledIn();
        if (event == WEBKIT_LOAD_STARTED) {
            self->failed = false;
            self->loadAsked = false;
            self->newWindowLoad = self->newWindowPending;
            self->newWindowPending = false;
            self->picturePending = true;
            self->reportPicture(keep);
            if (self->owner)
                if (auto callback = self->owner->didStartLoad) callback();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            // An input on the document that leaves opens nothing in the one that comes.
            self->personInput = 0;
            self->evaluationInput = 0;
            self->announced.clear();
            self->newDocumentDialogs();
            ++self->documentsGone;
            self->committedURL = self->pageURL();
            self->outsideFrame = false;
            if (self->owner)
                if (auto callback = self->owner->didCommitLoad)
                    callback({self->committedURL, self->mainResponseStatus(), self->newWindowLoad});
        } else if (event == WEBKIT_LOAD_FINISHED) {
            if (self->failed) return;
            self->takePicture(keep);
            if (self->owner)
                if (auto callback = self->owner->didFinishLoad) callback();
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->shared_from_this();
        engineCalledIn();
        self->failed = true;
        self->loadAsked = false;
        self->picturePending = false;
        WebError failure;
        failure.domain = g_quark_to_string(error->domain);
        failure.code = error->code;
        failure.message = error->message ? error->message : "";
        failure.url = uri ? uri : "";
        failure.cancelled =
            (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
            (error->domain == WEBKIT_POLICY_ERROR &&
             error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        if (self->owner)
            if (auto callback = self->owner->didFailLoad) callback(failure);
        return TRUE;  // no engine error page: the page shown stays
    }

    static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto keep = self->shared_from_this();
        engineCalledIn();
        self->loadAsked = false;
        self->picturePending = false;  // no process left to draw the page
        ++self->documentsGone;
        WebError failure{"WebProcess", 0, "the page's process ended", self->pageURL(), false};
        if (self->owner)
            if (auto callback = self->owner->didFailLoad) callback(failure);
    }

    // ---- the page's dialogs ----

    // A page's alert, confirm and prompt are the app's alerts, titled with the page's host: the
    // engine's own dialog is neither the app's look nor in its language. The page waits for the
    // person's answer; each dialog is held until its alert is answered or this web view goes.
    // A page never holds the person: a dialog that comes within kDialogRepeatSeconds of the
    // answer to the document's one before also offers kStopDialogsTitle, and the window's back
    // goes on past the page's dialogs (AlertView::onBack). Either stops the document's further
    // dialogs, which are then answered as a browser answers a stopped page's (an alert returns,
    // a confirm is false, a prompt null) until another document commits.
    struct PageDialog {
        WebKitScriptDialog* dialog;
        std::weak_ptr<AlertView> alert;
        uint64_t number;
    };
    std::vector<PageDialog> pageDialogs;
    uint64_t dialogsHeld = 0;
    bool dialogsStopped = false;
    // When the document's last dialog was answered (steady seconds); none yet: far back.
    double lastDialogAnswered = -1e9;
    // The most of a page's message an alert shows; more ends in "…".
    static constexpr size_t kDialogMessageUnits = 1000;
    static constexpr double kDialogRepeatSeconds = 3;
    static constexpr const char* kStopDialogsTitle = "禁止此页面继续弹窗";
    // The address of the frame whose dialog comes next, as the web-process module told it.
    std::string dialogFrameURL;

    // A new document's dialogs are its own: none stopped, none before them.
    void newDocumentDialogs() {
        dialogsStopped = false;
        lastDialogAnswered = -1e9;
    }

    // Holds `dialog` (its page waits) as number `number`.
    uint64_t holdPageDialog(WebKitScriptDialog* dialog, std::weak_ptr<AlertView> alert) {
        webkit_script_dialog_ref(dialog);
        pageDialogs.push_back({dialog, std::move(alert), ++dialogsHeld});
        return dialogsHeld;
    }

    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
        const std::string frameURL = std::exchange(self->dialogFrameURL, {});
        // The app leaves a page (a back, a link) without asking first, so a page's question on
        // leaving is answered "leave" for the person.
        if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            return TRUE;
        }
        if (self->dialogsStopped) {
            // Answered unshown, once input and drawing are done: a page that asks again at once
            // and forever gets one answer per quiet turn of the loop.
            const uint64_t number = self->holdPageDialog(dialog, {});
            auto* held = new std::pair<std::weak_ptr<Impl>, uint64_t>(self->weak_from_this(), number);
            g_idle_add_full(
                G_PRIORITY_DEFAULT_IDLE,
                [](gpointer data) -> gboolean {
                    auto* held = static_cast<std::pair<std::weak_ptr<Impl>, uint64_t>*>(data);
                    if (auto impl = held->first.lock()) impl->endPageDialog(held->second);
                    return G_SOURCE_REMOVE;
                },
                held, [](gpointer data) { delete static_cast<std::pair<std::weak_ptr<Impl>, uint64_t>*>(data); });
            return TRUE;
        }
        const char* text = webkit_script_dialog_get_message(dialog);
        std::string message = text ? text : "";
        if (core::utf16Length(message) > kDialogMessageUnits)
            message = core::utf16Prefix(message, kDialogMessageUnits) + "…";
        const bool repeated = steadySeconds() - self->lastDialogAnswered < kDialogRepeatSeconds;
        std::vector<std::string> others;
        if (type != WEBKIT_SCRIPT_DIALOG_ALERT) others.push_back("确定");
        if (repeated) others.push_back(kStopDialogsTitle);
        // Titled with the host of the frame that asks (a frame of no host of its own, a blank or
        // written one, with the page's).
        std::string host = webHostOf(frameURL);
        if (host.empty()) host = webHostOf(self->documentURL());
        auto alert = std::make_shared<AlertView>(host, message, std::weak_ptr<AlertViewDelegate>(),
                                                 std::string(type == WEBKIT_SCRIPT_DIALOG_ALERT ? "确定" : "取消"), others);
        bool cut = false;
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
            alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
            const char* preset = webkit_script_dialog_prompt_get_default_text(dialog);
            // The field is one line: it holds what such a field holds, the rest cut with a word.
            std::string shown = preset ? preset : "";
            if (core::utf16Length(shown) > kMaxOneLineUnits) {
                shown = fittingStart("", {0, 0}, shown, kMaxOneLineUnits);
                cut = true;
            }
            if (auto field = alert->textFieldAtIndex(0)) field->setText(shown);
        }
        const uint64_t number = self->holdPageDialog(dialog, alert);
        std::weak_ptr<Impl> weak = self->weak_from_this();
        alert->onClick = [weak, dialog, type, number](AlertView& shown, int64_t index) {
            auto impl = weak.lock();
            if (!impl) return;
            impl->lastDialogAnswered = steadySeconds();
            if (shown.buttonTitleAtIndex(index) == kStopDialogsTitle) {
                impl->dialogsStopped = true;
            } else {
                const bool confirmed = index != shown.cancelButtonIndex();
                if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
                if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && confirmed)
                    if (auto field = shown.textFieldAtIndex(0))
                        webkit_script_dialog_prompt_set_text(dialog, field->text().c_str());
            }
            impl->endPageDialog(number);
        };
        alert->onBack = [weak] {
            if (auto impl = weak.lock()) {
                impl->dialogsStopped = true;
                impl->endPageDialogs();
            }
        };
        alert->show();
        if (cut)
            if (auto field = alert->textFieldAtIndex(0)) showInsertionCutNotice(*field);
        return TRUE;
    }

    // Lets the page go on past dialog `number` with the answer given (a confirm not confirmed, a
    // prompt with no text, when none was).
    void endPageDialog(uint64_t number) {
        auto found = std::find_if(pageDialogs.begin(), pageDialogs.end(), [&](const PageDialog& d) { return d.number == number; });
        if (found == pageDialogs.end()) return;
        WebKitScriptDialog* dialog = found->dialog;
        pageDialogs.erase(found);
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    }

    // Ends every dialog of the page, its alerts taken away unanswered.
    void endPageDialogs() {
        for (const PageDialog& held : std::exchange(pageDialogs, {})) {
            if (auto alert = held.alert.lock()) {
                alert->onClick = nullptr;
                alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
            }
            webkit_script_dialog_close(held.dialog);
            webkit_script_dialog_unref(held.dialog);
        }
    }

    // ---- scripts ----

    struct Evaluation {
        std::weak_ptr<Impl> impl;
        ScriptCompletion completion;
    };

    void evaluate(const std::string& script, ScriptCompletion completion) {
        if (!view) {
            if (completion)
                post([completion](WebView&) { completion(nullptr, std::string(unavailableText())); });
            return;
        }
        auto* evaluation = new Evaluation{weak_from_this(), std::move(completion)};
        ++evaluationsPending;
        ++engineCallsPending;
        reportPicture(shared_from_this());
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, cancellable, onEvaluated, evaluation);
    }

    // Calls `then` once what the page queued without delay so far has run (or the page could not
    // say: it is gone or being replaced). Not called when this web view is released first.
    void afterQueuedWork(std::function<void()> then) {
        if (!view) return post([then](WebView&) { then(); });
        callInWorld("await new Promise(function (r) { setTimeout(function () { setTimeout(r, 0); }, 0); }); return 1;",
                    kInputWorld, [then](bool) { then(); });
    }

    // Runs the function body `body` in the top frame's script world `world`; `then` hears whether it
    // returned true (no, where it failed or the page went). Not called when this web view or its
    // owner goes first.
    void callInWorld(const std::string& body, const char* world, std::function<void(bool)> then) {
        auto* waiting = new std::pair<std::weak_ptr<Impl>, std::function<void(bool)>>(weak_from_this(), std::move(then));
        ++engineCallsPending;
        webkit_web_view_call_async_javascript_function(
            view, body.c_str(), -1, nullptr, world, nullptr, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::pair<std::weak_ptr<Impl>, std::function<void(bool)>>> waiting(
                    static_cast<std::pair<std::weak_ptr<Impl>, std::function<void(bool)>>*>(data));
                GError* error = nullptr;
                bool yes = false;
                if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                           result, &error)) {
                    yes = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
                    g_object_unref(value);
                }
                const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                if (error) g_error_free(error);
                auto self = waiting->first.lock();
                engineCalledIn();
                if (self) --self->engineCallsPending;
                if (!cancelled && self && self->owner) waiting->second(yes);
            },
            waiting);
    }

    static void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        Json json = jsonOf(value);
        std::optional<std::string> failure;
        bool cancelled = false;
        if (error) {
            cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            failure = error->message ? error->message : "script failed";
            g_error_free(error);
        }
        if (value) g_object_unref(value);
        auto self = evaluation->impl.lock();
        engineCalledIn();
        if (self) {
            --self->evaluationsPending;
            --self->engineCallsPending;
        }
        if (cancelled || !self || !self->owner || !evaluation->completion) return;
        evaluation->completion(json, failure);
    }
};

// ---- WebView ----

WebView::WebView() : WebView(Rect{}) {}

WebView::WebView(const Rect& frame) : View(frame), impl_(std::make_shared<Impl>()) {
    impl_->owner = this;
    impl_->create();
    impl_->fitViewport(bounds());
}

void WebView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    impl_->fitViewport(bounds());
}

void WebView::setBounds(const Rect& bounds) {
    View::setBounds(bounds);
    impl_->fitViewport(View::bounds());
}

WebView::~WebView() {
    impl_->owner = nullptr;
}

bool WebView::isAvailable() const { return impl_->view != nullptr; }

void WebView::loadURL(const std::string& url) {
    // An address that is no web page is refused as such whether or not the engine could run: the
    // screen then tells the person what is wrong with the address.
    if (!impl_->view || !isWebAddress(url)) {
        const bool webAddress = isWebAddress(url);
        std::string reason = webAddress ? unavailableText() : "only web addresses (http, https) are opened";
        const int code = webAddress ? kWebViewUnavailable : kWebViewNotAWebAddress;
        impl_->post([url, reason, code](WebView& owner) {
            if (auto callback = owner.didFailLoad) callback({"WebView", code, reason, url, false});
        });
        return;
    }
    impl_->takeSessionFor(url);
    impl_->expectPicture();
    webkit_web_view_load_uri(impl_->view, url.c_str());
}

void WebView::loadHTML(const std::string& html, const std::string& baseURL) {
    if (!impl_->view) {
        impl_->post([baseURL](WebView& owner) {
            if (auto callback = owner.didFailLoad)
                callback({"WebView", kWebViewUnavailable, unavailableText(), baseURL, false});
        });
        return;
    }
    impl_->expectPicture();
    webkit_web_view_load_html(impl_->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebView::reload() {
    if (impl_->view) webkit_web_view_reload(impl_->view);
}

void WebView::stopLoading() {
    if (impl_->view) webkit_web_view_stop_loading(impl_->view);
}

void WebView::goBack() {
    if (impl_->view) webkit_web_view_go_back(impl_->view);
}

void WebView::goForward() {
    if (impl_->view) webkit_web_view_go_forward(impl_->view);
}

bool WebView::canGoBack() const { return impl_->view && webkit_web_view_can_go_back(impl_->view); }

bool WebView::canGoForward() const { return impl_->view && webkit_web_view_can_go_forward(impl_->view); }

bool WebView::isLoading() const { return impl_->view && webkit_web_view_is_loading(impl_->view); }

std::string WebView::url() const { return impl_->pageURL(); }

std::string WebView::title() const {
    const char* title = impl_->view ? webkit_web_view_get_title(impl_->view) : nullptr;
    return title ? title : "";
}

void WebView::evaluateScript(const std::string& script, ScriptCompletion completion) {
    impl_->evaluate(script, std::move(completion));
}

void WebView::callFunction(const std::string& name, const Json& arguments, ScriptCompletion completion) {
    if (!isScriptName(name)) {
        if (completion)
            impl_->post([completion, name](WebView&) { completion(nullptr, "not a function name: " + name); });
        return;
    }
    std::string script = name + "(";
    if (arguments.is_array()) {
        for (size_t i = 0; i < arguments.size(); ++i) script += (i ? ", " : "") + dumpJson(arguments[i]);
    } else if (!arguments.is_null()) {
        script += dumpJson(arguments);
    }
    script += ")";
    impl_->evaluate(script, std::move(completion));
}

core::Result<Json> WebView::evaluateScriptAndWait(const std::string& script, double timeoutSeconds) {
    struct Outcome {
        bool done = false;
        bool settled = false;
        Json value;
        std::optional<std::string> error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto keep = impl_;  // the owner may go away while the loop runs
    // Acts for the person (see the header), until what the script queued has run, or its
    // document has left.
    const int64_t input = -++keep->evaluationInputs;
    const int64_t documentsGone = keep->documentsGone;
    keep->evaluationInput = input;
    std::weak_ptr<Impl> weak = keep;
    keep->evaluate(script, [outcome, weak](const Json& value, const std::optional<std::string>& error) {
        outcome->done = true;
        outcome->value = value;
        outcome->error = error;
        if (auto impl = weak.lock()) impl->afterQueuedWork([outcome] { outcome->settled = true; });
    });
    const bool answered = core::RunLoop::main().runUntil(
        [&] { return outcome->settled || !keep->owner || (outcome->done && keep->documentsGone != documentsGone); },
        timeoutSeconds);
    if (keep->evaluationInput == input) keep->evaluationInput = 0;
    if (!answered && !outcome->done) return core::fail("the page did not answer in time");
    if (!outcome->done) return core::fail("the web view was released");
    if (outcome->error) return core::fail(*outcome->error);
    return outcome->value;
}

void WebView::endEngine() {
    endPastes(nullptr);
    endingEngine.remove(nullptr);
    for (GObject* object : {G_OBJECT(engineSession), G_OBJECT(credentialEngineSession), G_OBJECT(engineContext)}) {
        if (!object) continue;
        GObject*& watched = endingEngine.emplace_back(object);
        g_object_add_weak_pointer(object, reinterpret_cast<gpointer*>(&watched));
        g_object_unref(object);
    }
    engineSession = nullptr;
    credentialEngineSession = nullptr;
    engineContext = nullptr;
}

bool WebView::engineEnding() {
    return std::any_of(endingEngine.begin(), endingEngine.end(), [](GObject* object) { return object; });
}

std::string WebView::defaultUserAgent() {
    if (!displayReady()) return {};
    WebKitSettings* settings = webkit_settings_new();
    const char* agent = webkit_settings_get_user_agent(settings);
    std::string result = agent ? agent : "";
    g_object_unref(settings);
    return result;
}

bool WebView::setCustomUserAgent(const std::string& userAgent) {
    for (unsigned char c : userAgent)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;  // one header line, nothing more
    impl_->customUserAgent = userAgent;
    if (impl_->view) {
        // WebKit takes only agents of product tokens; it gets a carrier holding the exact text,
        // which the web-process module writes back into each request.
        static const char* digits = "0123456789abcdef";
        std::string carrier = "TallyoUserAgent/";
        for (unsigned char c : userAgent) {
            carrier += digits[c >> 4];
            carrier += digits[c & 15];
        }
        webkit_settings_set_user_agent(webkit_web_view_get_settings(impl_->view),
                                       userAgent.empty() ? nullptr : carrier.c_str());
    }
    impl_->installScripts();
    return true;
}

std::string WebView::customUserAgent() const { return impl_->customUserAgent; }

std::string WebView::userAgent() const {
    return impl_->customUserAgent.empty() ? defaultUserAgent() : impl_->customUserAgent;
}

void WebView::setAllowedHosts(std::vector<std::string> hosts, const std::vector<std::string>& schemes) {
    std::vector<std::string> normalised;
    for (auto& entry : hosts)
        for (auto& origin : allowedOriginsOf(entry, schemes))
            if (std::find(normalised.begin(), normalised.end(), origin) == normalised.end())
                normalised.push_back(origin);
    impl_->allowedHosts = std::move(normalised);
    if (impl_->view)
        webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(impl_->view), impl_->allowedHosts.empty());
    impl_->installScripts();
}

void WebView::setPageScriptsEnabled(bool enabled) {
    // Markup scripts only: the engine's switch for all of JavaScript would stop the app's own
    // scripts too (the title read back, the user agent).
    if (impl_->view) webkit_settings_set_enable_javascript_markup(webkit_web_view_get_settings(impl_->view), enabled);
}

const std::vector<std::string>& WebView::allowedHosts() const { return impl_->allowedHosts; }

bool WebView::isBridgeAllowed(const std::string& url) const { return impl_->allowed(url); }

void WebView::setBridgeMethods(std::vector<std::string> names) {
    std::vector<std::string> kept;
    for (auto& name : names)
        if (isScriptName(name) && name.find('.') == std::string::npos &&
            std::find(kept.begin(), kept.end(), name) == kept.end())
            kept.push_back(name);
    impl_->methods = std::move(kept);
    impl_->installScripts();
}

const std::vector<std::string>& WebView::bridgeMethods() const { return impl_->methods; }

void WebView::setSynchronousValue(const std::string& name, std::optional<std::string> text) {
    if (!isScriptName(name) || name.find('.') != std::string::npos) return;
    auto found = impl_->values.find(name);
    if (found != impl_->values.end() && found->second == text) return;
    impl_->values[name] = text;
    impl_->installScripts();
    if (impl_->view && impl_->allowed(impl_->documentURL()))
        impl_->evaluate(bridgeValueRefreshScript(kBridgeObject, impl_->allowedHosts, name, text), {});
}

namespace {
const cairo_user_data_key_t kPagesClearKey{};
}  // namespace

void WebView::leavePagesClear(cairo_t* context) {
    static int marker = 0;
    cairo_set_user_data(context, &kPagesClearKey, &marker, nullptr);
}

void WebView::drawContent(render::Canvas& canvas, const Rect& bounds) const {
    GtkWidget* widget = impl_->view ? GTK_WIDGET(impl_->view) : nullptr;
    if (widget && gtk_widget_get_parent(widget) && gtk_widget_get_visible(widget) &&
        cairo_get_user_data(canvas.native(), &kPagesClearKey)) {
        // The live page shows through: what its ancestors and earlier views drew here goes.
        canvas.save();
        canvas.setBlendMode(render::BlendMode::Clear);
        canvas.fillRect(bounds, Color::black());
        canvas.restore();
        return;
    }
    if (impl_->pagePicture) canvas.drawImage(*impl_->pagePicture, bounds);
}

void* WebView::nativeWidget() const { return impl_->view ? GTK_WIDGET(impl_->view) : nullptr; }

}  // namespace ui
