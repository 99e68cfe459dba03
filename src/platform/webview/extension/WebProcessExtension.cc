// Runs inside WebKit's web processes. WebKit accepts only user agents made of RFC 7231 product
// tokens, and the app's own (ending in " / Tallyo Browser") is not one; so the web view gives
// WebKit a carrier agent holding the exact text in hex, and this module puts the exact text
// back into the header of every request the page sends. A request whose address carries a
// credential asks to be kept out of the disk cache. It also tells the web view which frame a
// page's alert, confirm or prompt comes from, which the engine's dialog does not say.
#include <libsoup/soup.h>
#include <webkit/webkit-web-process-extension.h>

#include <string>

#include "CredentialAddress.h"

namespace {

constexpr const char kCarrierPrefix[] = "TallyoUserAgent/";
// The message that names the frame of the dialog that follows (its address as a string); the web
// view (WebView.cpp) knows it by the same name.
constexpr const char kDialogFrameMessage[] = "tallyo-dialog-frame";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The exact agent of a carrier; false for any other header, or one that would not be a
// single header line.
bool decodeCarrier(const char* header, std::string& agent) {
    std::string text = header;
    std::string prefix = kCarrierPrefix;
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    std::string hex = text.substr(prefix.size());
    if (hex.empty() || hex.size() % 2) return false;
    agent.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        char c = static_cast<char>(high * 16 + low);
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
        agent += c;
    }
    return true;
}

gboolean sendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;
    const char* header = soup_message_headers_get_one(headers, "User-Agent");
    std::string agent;
    if (header && decodeCarrier(header, agent)) soup_message_headers_replace(headers, "User-Agent", agent.c_str());
    // The engine's disk cache would keep the address in the clear: such a load is never stored.
    if (ui::carriesCredential(webkit_uri_request_get_uri(request)))
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
    return FALSE;
}

// The frame a dialog function belongs to, and its page; either may go before the function does.
struct DialogSource {
    GWeakRef page;
    GWeakRef frame;
};

// Tells the web view the address of the frame whose dialog follows. The message goes ahead of
// the dialog on the same connection, so the web view has it when the dialog comes.
void dialogComing(gpointer data) {
    auto* source = static_cast<DialogSource*>(data);
    auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&source->page));
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&source->frame));
    if (page && frame) {
        const char* uri = webkit_frame_get_uri(frame);
        WebKitUserMessage* message = webkit_user_message_new(kDialogFrameMessage, g_variant_new_string(uri ? uri : ""));
        webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    }
    if (frame) g_object_unref(frame);
    if (page) g_object_unref(page);
}

void forgetDialogSource(gpointer data) {
    auto* source = static_cast<DialogSource*>(data);
    g_weak_ref_clear(&source->page);
    g_weak_ref_clear(&source->frame);
    delete source;
}

// Each document's alert, confirm and prompt tell of their frame before they run. The functions
// the page gets call the engine's own, held in a closure its scripts cannot reach, through the
// Reflect.apply taken before they run.
void windowCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!context) return;
    auto* source = new DialogSource;
    g_weak_ref_init(&source->page, page);
    g_weak_ref_init(&source->frame, frame);
    JSCValue* notify = jsc_value_new_function(context, nullptr, G_CALLBACK(dialogComing), source, forgetDialogSource,
                                              G_TYPE_NONE, 0);
    static const char* install =
        "(function (notify) { var w = window, apply = Reflect.apply;"
        " ['alert', 'confirm', 'prompt'].forEach(function (name) {"
        "  var original = w[name];"
        "  if (typeof original !== 'function') return;"
        "  w[name] = { [name]: function () { notify(); return apply(original, w, arguments); } }[name];"
        " }); })";
    JSCValue* installer = jsc_context_evaluate(context, install, -1);
    if (installer && jsc_value_is_function(installer)) {
        JSCValue* done = jsc_value_function_call(installer, JSC_TYPE_VALUE, notify, G_TYPE_NONE);
        if (done) g_object_unref(done);
    }
    if (JSCException* exception = jsc_context_get_exception(context)) {
        (void)exception;
        jsc_context_clear_exception(context);
    }
    if (installer) g_object_unref(installer);
    g_object_unref(notify);
    g_object_unref(context);
}

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(sendRequest), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowCleared), nullptr);
}
