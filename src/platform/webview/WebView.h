#pragma once
// ui::WebView: a web page in the view tree, backed by WebKitGTK. Loads addresses or HTML text,
// asks before every navigation, runs scripts, and offers allowed pages the "CustomJS" bridge.
// Every paste a person makes in a page reads ui::Clipboard, as the app's own fields do, never the
// engine's own read (see pasteScript); a right click in a page's field opens the app's edit menu.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"
#include "platform/ui/View.h"

typedef struct _cairo cairo_t;

namespace ui {

// Why a navigation starts, as the phone's web view reports it.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A navigation the page is about to make, as the web view asks about it.
struct WebNavigation {
    std::string url;
    // LinkClicked or FormSubmitted only when madeByPerson: a link a script clicks or a form it
    // submits is Other, the page's own navigation.
    WebNavigationType type = WebNavigationType::Other;
    // A person made it: see WebView::shouldStartLoad. Whatever opens a screen or a page for a
    // navigation opens it only for one a person made.
    bool madeByPerson = false;
};

// The codes of the web view's own failures (domain "WebView"), before the engine saw the load.
inline constexpr int kWebViewUnavailable = 0;      // no web engine here
inline constexpr int kWebViewNotAWebAddress = 1;   // an address other than http or https refused

// A failed load: the engine's error domain and code, a readable message and the address.
struct WebError {
    std::string domain;
    int code = 0;
    std::string message;
    std::string url;
    // The load was replaced by another one or stopped; not a failure of the page.
    bool cancelled = false;
};

// A committed load of the main frame.
struct WebCommit {
    std::string url;
    // The HTTP status the document was answered with; 0 for one without (HTML text).
    int status = 0;
    // The load is a page's request for a new window, which this view opens in place.
    bool newWindow = false;
};

class WebView : public View {
public:
    // The page object through which allowed pages call native code.
    static constexpr const char* kBridgeObject = "CustomJS";

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    const char* className() const override { return "UIWebView"; }
    // Outside a desktop window the page is laid out at the view's size, as on the phone.
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    // Draws the page's last picture (taken when a load finishes); in a drawing that leaves
    // pages clear, while the engine's widget is shown under it, clears the view's bounds instead.
    void drawContent(render::Canvas& canvas, const Rect& bounds) const override;
    // Marks a Cairo context as a desktop window's drawing, laid over the engine widgets of the
    // pages it shows: those pages draw nothing but a clear hole there.
    static void leavePagesClear(cairo_t* context);

    // False when no display is available to the web engine; loads then fail and scripts
    // report an error, nothing crashes.
    bool isAvailable() const;

    // ---- Loading ----
    // Opens web addresses only (isWebAddress): addresses reach here from answers, pushes and
    // pages, and any other scheme (a local file, data, script, a page command) is refused with
    // a failure report instead. The app's own content is shown with loadHTML.
    void loadURL(const std::string& url);
    // Shows `html` as if it had been served from `baseURL` (its host decides the bridge).
    void loadHTML(const std::string& html, const std::string& baseURL = {});
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The address of the page shown (or being committed); empty before the first load.
    std::string url() const;
    // The engine's copy of the page's title; it may follow the finish by a moment, so code
    // that reads it at the finish evaluates "document.title" instead.
    std::string title() const;

    // Asked for every navigation of the page, its frames and new windows, including the page
    // command addresses ("kvthelper:…", "helper://…"), which never reach the network. Returning
    // false cancels the navigation. Unset: everything loads.
    // A navigation is made by a person when it carries the engine's user gesture, the main
    // document itself makes it (it moves the main document, or follows a link of the main
    // document: to a page, a new window, a dial or mail address, a page command), and it starts
    // within a short window (0.4 s by the page's own clock, and by the app's) after the main
    // document began answering a person's press, release or click on it, or Return or Space:
    // so a tapped link, a submitted form, and a location change made by a click handler are a
    // person's. evaluateScriptAndWait acts as such an input until what it queued without delay
    // has run. Only the first such navigation of each input is, from the press or key to the
    // click it ends in: one input makes at most one. Frames never make one: a person's click
    // inside a frame, a main document's link aimed at a frame (by its target or the base target),
    // and a frame the main document's handler clicks into, moves or readdresses, move as the page's
    // own navigations, as do a timer a handler set for later and the page's scripts on their own.
    // A person's tap on a link the engine refuses in the page's process without asking (a local
    // file, from a page that is not one) is asked about all the same, once the click's handlers
    // let it go, as that input's navigation; it never loads, whatever the answer.
    std::function<bool(const WebNavigation& navigation)> shouldStartLoad;
    std::function<void()> didStartLoad;
    // The main frame's load committed: the document it brings is the one running now.
    std::function<void(const WebCommit& commit)> didCommitLoad;
    std::function<void()> didFinishLoad;
    std::function<void(const WebError& error)> didFailLoad;

    // Whether the page's own scripts run (script elements, event handlers, "javascript:"
    // addresses); from the next load. The app's scripts (evaluateScript, the bridge, the user
    // agent) run either way. On by default; off for content from outside.
    void setPageScriptsEnabled(bool enabled);

    // ---- Scripts ----
    // Runs `script` in the page; the completion gets the result as JSON (undefined and null
    // give null, a string gives a JSON string) or an error text (also for results JSON cannot
    // carry, such as functions). It is not called when the web view is released first.
    using ScriptCompletion = std::function<void(const Json& result, const std::optional<std::string>& error)>;
    void evaluateScript(const std::string& script, ScriptCompletion completion = {});
    // Calls the page's global function `name` with `arguments` (each written as a JSON
    // literal, so texts need no escaping by the caller).
    void callFunction(const std::string& name, const Json& arguments, ScriptCompletion completion = {});
    // Waits for the result by running the main run loop nested, and then until what the script
    // queued without delay has run. Callbacks of other sources may run meanwhile. It acts for
    // the person on the main document, as the test driver's taps do: a link of the main
    // document the script clicks, or a location it sets, is a person's navigation (see
    // shouldStartLoad). Screens run their scripts with
    // evaluateScript and callFunction, which never act for a person: what they call in the
    // page (a page function, a getter of document.title) is the page's code, and WebKit runs
    // it with a user gesture.
    core::Result<Json> evaluateScriptAndWait(const std::string& script, double timeoutSeconds = 5);

    // Lets go of the engine's context and network session; the next web view starts them anew,
    // in the app home of that time. Once no web view holds them either, the engine ends its
    // processes, the network process (which writes cookies, storage and the page cache into the
    // app home) included. Ending is true until what was let go is gone.
    static void endEngine();
    static bool engineEnding();

    // ---- User agent ----
    // The engine's own user agent, what "navigator.userAgent" gives a web view without a
    // custom one; empty when there is no display for the engine.
    static std::string defaultUserAgent();
    // Replaces the user agent of this web view, exactly as given, in its requests and in
    // navigator.userAgent, from the next load; empty text goes back to the default. False (and
    // nothing changed) for text that cannot be one header line (control characters).
    bool setCustomUserAgent(const std::string& userAgent);
    std::string customUserAgent() const;
    std::string userAgent() const;

    // ---- The page bridge ----
    // Where pages get the bridge, matched by scheme, host and port: a full address allows its
    // origin; an entry without a scheme ("host", "host:port") stands for it under each of
    // `schemes`, and for nothing when none are given (see allowedOriginsOf). Pages elsewhere,
    // or not on http(s), get no bridge object, and their bridge messages and page commands are
    // denied. A web view with allowed hosts keeps no pages in the engine's page cache.
    void setAllowedHosts(std::vector<std::string> hosts, const std::vector<std::string>& schemes = {});
    // The allowed origins, "scheme://host:port".
    const std::vector<std::string>& allowedHosts() const;
    bool isBridgeAllowed(const std::string& url) const;
    // The methods of the bridge object that post to the native side: the page calls
    // `CustomJS.name(args...)` and `onBridgeCall` gets (name, args as a JSON array) on the main
    // run loop. Takes effect from the next page load.
    void setBridgeMethods(std::vector<std::string> names);
    const std::vector<std::string>& bridgeMethods() const;
    // A method of the bridge object that returns `text` to the page at once (null when
    // nullopt). Installed with the object at each load, and refreshed in the page shown.
    void setSynchronousValue(const std::string& name, std::optional<std::string> text);
    std::function<void(const std::string& method, const Json& arguments)> onBridgeCall;
    // A bridge message or a page command ("kvthelper:", "helper://") refused because the page
    // is not on an allowed host or holds a frame from elsewhere, or a malformed bridge message:
    // the page's address and what was refused.
    std::function<void(const std::string& pageURL, const std::string& what)> onBridgeDenied;

    // ---- Embedding ----
    // The engine's widget (a GtkWidget*), for the desktop window to place; null when
    // unavailable.
    void* nativeWidget() const;

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
};

using WebViewPtr = std::shared_ptr<WebView>;

// Host name of an address, lower-cased; empty when it has none.
std::string webHostOf(const std::string& url);
// An http or https address with a host: what addresses from outside must be to be opened.
bool isWebAddress(const std::string& url);
// "scheme://host:port" of an http or https address, lower-cased, with its port always written
// (IPv6 hosts in brackets); empty for other addresses.
std::string webOriginOf(const std::string& url);

}  // namespace ui
