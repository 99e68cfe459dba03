/*
 * Hands addresses to the desktop's default application through GIO. handCallsToDesktop wraps the
 * app's open-URL handler: "tel" and "mailto" addresses go to openWithDesktop, which picks the
 * application by the scheme schemeOf finds; the rest go to the earlier handler.
 */
#include "platform/services/DesktopOpener.h"

#include <gio/gio.h>

#include <iostream>
#include <memory>

#include "platform/services/ReturnURL.h"
#include "platform/ui/Application.h"

namespace services {

namespace {

// The text before the first colon, if it is a letter followed by letters, digits, "+", "-" or ".";
// otherwise empty. "tel:123" gives "tel"; "1a:x" and ":x" give "".
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return "";
    }
    return url.substr(0, colon);
}

}  // namespace

core::Result<void> openWithDesktop(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return core::fail("not an address: " + url);
    // The lookup returns a reference we own, so the pointer unrefs it on every way out.
    std::unique_ptr<GAppInfo, decltype(&g_object_unref)> app(g_app_info_get_default_for_uri_scheme(scheme.c_str()),
                                                             g_object_unref);
    if (!app) return core::fail("no application on this desktop opens " + scheme + ": addresses");
    // A one-node list on the stack: GIO wants a GList, whose data pointer is not const.
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    GError* error = nullptr;
    if (!g_app_info_launch_uris(app.get(), &uris, nullptr, &error)) {
        std::string reason = std::string(g_app_info_get_name(app.get())) + " did not start: " +
                             (error ? error->message : "unknown error");
        g_clear_error(&error);
        return core::fail(reason);
    }
    return {};
}

void handCallsToDesktop() {
    auto& app = ui::Application::shared();
    // Copied before the handler is replaced; reading it inside the new one would find the new
    // handler itself.
    auto earlier = app.openURLHandler;
    app.openURLHandler = [earlier](const std::string& url) {
        const std::string scheme = schemeOf(url);
        if (!sameScheme(scheme, "tel") && !sameScheme(scheme, "mailto")) return earlier ? earlier(url) : false;
        auto opened = openWithDesktop(url);
        if (!opened) std::cerr << "tallyo: " << scheme << ": address not handed over: " << opened.error() << "\n";
        return opened.ok();
    };
}

}  // namespace services
