// Runs inside WebKit's web processes. WebKit accepts only user agents made of RFC 7231 product
// tokens, and the app's own (ending in " / Tallyo Browser") is not one; so the web view gives
// WebKit a carrier agent holding the exact text in hex, and this module puts the exact text
// back into the header of every request the page sends. A request whose address carries a
// credential asks to be kept out of the disk cache.
#include <libsoup/soup.h>
#include <webkit/webkit-web-process-extension.h>

#include <algorithm>
#include <string>

namespace {

constexpr const char kCarrierPrefix[] = "TallyoUserAgent/";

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

// An address that carries a credential: a password in its user part, or a query field that names
// one (some of the maker's pages read the agent's password from their address).
bool carriesCredential(const char* address) {
    GUri* uri = address ? g_uri_parse(address, GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr)
                        : nullptr;
    if (!uri) return false;
    bool found = g_uri_get_password(uri) != nullptr;
    const std::string query = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
    g_uri_unref(uri);
    // Each field's name, up to its "=", whatever the fields around it (empty ones too).
    for (size_t start = 0; !found && start <= query.size();) {
        const size_t end = std::min(query.find_first_of("&;", start), query.size());
        const std::string field = query.substr(start, end - start);
        char* name = g_uri_unescape_string(field.substr(0, field.find('=')).c_str(), nullptr);
        for (const char* named : {"password", "passwd", "pwd", "token", "access_token"})
            found = found || (name && g_ascii_strcasecmp(name, named) == 0);
        g_free(name);
        start = end + 1;
    }
    return found;
}

gboolean sendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;
    const char* header = soup_message_headers_get_one(headers, "User-Agent");
    std::string agent;
    if (header && decodeCarrier(header, agent)) soup_message_headers_replace(headers, "User-Agent", agent.c_str());
    // The engine's disk cache would keep the address in the clear: such a load is never stored.
    if (carriesCredential(webkit_uri_request_get_uri(request)))
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
    return FALSE;
}

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(sendRequest), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
