#pragma once
// Whether a web address carries a credential. Both sides of the web view ask it: the app, which
// loads such an address where nothing of it is written to disk, and the web-process module, which
// asks that such a request be kept out of the disk cache.
#include <glib.h>

#include <algorithm>
#include <string>

namespace ui {

// An address that carries a credential: a password in its user part, or a query field that names
// one (some of the maker's pages read the agent's password from their address). Field names are
// matched by hand, as GLib refuses a query with an empty field (the wallet's "?&payType").
inline bool carriesCredential(const char* address) {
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

}  // namespace ui
