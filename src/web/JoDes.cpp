/*
 * Turns text into DES-CBC cipher bytes written in a Base64 form without plus and slash signs, and
 * turns such text back. Encoding encrypts, writes Base64 and swaps the signs; decoding undoes
 * these steps in the opposite order, and both directions meet in doCipher. The swaps rest on a
 * small replacer that also accepts full-width forms, which the URL escaping reuses.
 */
#include "web/JoDes.h"

#include <string_view>

#include "platform/core/Crypto.h"

namespace {

// The key bytes: the first 8 of the key's UTF-8 form, zero-filled.
std::string keyBytes(const std::string& key) {
    // Counts bytes, not characters, so a multi-byte character can be cut at the eighth byte; "abc"
    // gains five zero bytes.
    std::string bytes = key.substr(0, 8);
    bytes.resize(8, '\0');
    return bytes;
}

// Length of the UTF-8 sequence at `i` when it is the full-width form of ASCII `c`
// (U+FF01..U+FF5E mirror '!'..'~'), else 0.
size_t fullWidthLength(std::string_view text, size_t i, char c) {
    if (c < '!' || c > '~') return 0;
    // For '+' (0x2B) this gives U+FF0B, encoded below as EF BC 8B.
    uint32_t cp = 0xFEE0u + static_cast<unsigned char>(c);  // U+FF01..U+FF5E
    char encoded[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
    if (text.size() - i >= 3 && text.compare(i, 3, std::string_view(encoded, 3)) == 0) return 3;
    return 0;
}

// Length of `pattern` matched at `i`, each ASCII character also matching its full-width form;
// 0 when it does not match there.
size_t matchWidthInsensitive(std::string_view text, size_t i, std::string_view pattern) {
    // Never passes the text's end, which the subtraction in fullWidthLength relies on. An empty
    // pattern returns 0, so replaceAll still moves on.
    size_t at = i;
    for (char c : pattern) {
        if (at < text.size() && text[at] == c) {
            ++at;
        } else if (size_t wide = fullWidthLength(text, at, c)) {
            at += wide;
        } else {
            return 0;
        }
    }
    return at - i;
}

void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Matches are taken left to right and replacements are not scanned again: "$$$" with "$$"
        // to "+" becomes "+$".
        if (size_t length = matchWidthInsensitive(text, i, pattern)) {
            out += replacement;
            i += length;
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie inside the text: a three-byte lead at index 0 needs
        // index 2, so a text of two bytes is refused.
        if (i + extra >= bytes.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by the number of continuation bytes, this refuses overlong forms: C0 80 decodes
        // to 0, below the minimum 0x80.
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string JoDes::encode(const std::string& text, const std::string& key) {
    std::string cipher = doCipher(text, key, 0).value_or("");
    formatSpecialCharacters(cipher);
    return cipher;
}

std::optional<std::string> JoDes::decode(const std::string& text, const std::string& key) {
    std::string cipher = text;
    // Must come before the Base64 step, whose lenient reader would skip "$" and "@" and so shift
    // all the bits after them.
    reformatSpecialCharacters(cipher);
    return doCipher(cipher, key, 1);
}

std::optional<std::string> JoDes::doCipher(const std::string& text, const std::string& key, uint32_t context) {
    const std::string keyIv = keyBytes(key);
    // The same eight bytes serve as key and IV, so decoding needs nothing but the key. Every
    // context other than 0 decrypts.
    if (context == 0) return encodeBase64WithData(core::desCbcEncrypt(keyIv, keyIv, text));
    auto plain = core::desCbcDecrypt(keyIv, keyIv, decodeBase64WithString(text));
    // A failed step writes nothing: the result is the empty text.
    if (!plain.ok()) return std::string();
    if (!isValidUtf8(plain.value())) return std::nullopt;
    return plain.value();
}

std::string JoDes::encodeBase64WithString(const std::string& text) { return encodeBase64WithData(text); }

std::string JoDes::encodeBase64WithData(const std::string& bytes) { return core::base64Encode(bytes); }

std::string JoDes::decodeBase64WithString(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    return core::base64DecodeLenient(text);
}

void JoDes::formatSpecialCharacters(std::string& text) {
    // "$" and "@" are outside the Base64 alphabet, so the pairs stay unambiguous on the way back.
    replaceAll(text, "+", "$$");
    replaceAll(text, "/", "@@");
}

void JoDes::reformatSpecialCharacters(std::string& text) {
    replaceAll(text, "$$", "+");
    replaceAll(text, "@@", "/");
}

std::string JoDes::urlEncode(const std::string& text) {
    // What an address may hold as it is: unreserved and reserved characters.
    static constexpr std::string_view kLegal =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!*'();:@&=+$,/?#[]";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : text) {
        if (kLegal.find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            auto b = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[b >> 4];
            escaped += kHex[b & 0x0F];
        }
    }
    // Both signs passed the loop as legal. Full-width forms are percent escapes by now, so only
    // the ASCII signs match here.
    replaceAll(escaped, "+", "%2B");
    replaceAll(escaped, "/", "%2F");
    return escaped;
}
