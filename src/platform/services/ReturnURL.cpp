/*
 * Cuts an address into scheme, action and query fields by plain searches, and offers the
 * comparisons and number reading that go with the result. Fields are split at "&" and "=" before
 * their escapes are decoded, so an escaped separator stays inside its name or value. Malformed
 * input yields empty parts or the caller's fallback instead of an error.
 */
#include "platform/services/ReturnURL.h"

#include <cctype>
#include <charconv>

namespace services {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign, so a trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%2F" gives 2 * 16 + 15 = 47, the byte for "/". The two digits are skipped here
                // and the loop's own step passes the percent sign.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

ReturnURL parseReturnURL(const std::string& url) {
    ReturnURL result;
    size_t colon = url.find(':');
    if (colon == std::string::npos) return result;
    result.scheme = url.substr(0, colon);
    size_t rest = colon + 1;
    while (rest < url.size() && url[rest] == '/') ++rest;
    size_t query = url.find('?', rest);
    std::string action = url.substr(rest, query == std::string::npos ? std::string::npos : query - rest);
    while (!action.empty() && action.back() == '/') action.pop_back();
    result.action = action;
    if (query == std::string::npos) return result;
    std::string tail = url.substr(query + 1);
    if (size_t hash = tail.find('#'); hash != std::string::npos) tail.resize(hash);
    size_t start = 0;
    // The last field sets start to one past the size, which ends the loop. Empty pairs, as in
    // "a=1&&b=2", are skipped.
    while (start <= tail.size()) {
        size_t end = tail.find('&', start);
        if (end == std::string::npos) end = tail.size();
        std::string pair = tail.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name = percentDecode(pair.substr(0, eq));
            // Only the first "=" splits, so "a=b=c" gives "a" the value "b=c"; a name without "="
            // gets an empty value.
            std::string value = eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
            result.fields.emplace(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return result;
}

bool sameScheme(const std::string& a, const std::string& b) {
    // Two empty schemes do not match, so a bridge with no registered id accepts no address.
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

int fieldInt(const ReturnURL& url, const std::string& name, int fallback) {
    auto it = url.fields.find(name);
    if (it == url.fields.end()) return fallback;
    const std::string& text = it->second;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "-2" is read as a number; "12x", "+2", an empty value and anything outside int give the
    // fallback.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
    return value;
}

}  // namespace services
