#pragma once
// JoDes: a text made printable as DES-CBC cipher bytes (PKCS7 padding, the key also the IV)
// written in Base64 without "+" and "/", and back. Stateless; safe on any thread.
#include <cstdint>
#include <optional>
#include <string>

class JoDes {
public:
    JoDes() = delete;

    // Encrypts the UTF-8 bytes of `text` under the first 8 bytes of `key` (zero-filled), and
    // writes the cipher as Base64 with every "+" as "$$" and every "/" as "@@".
    static std::string encode(const std::string& text, const std::string& key);
    // The reverse of encode: the plain text, "" when decryption fails (wrong key, broken
    // padding), nullopt when the plain bytes are not UTF-8.
    static std::optional<std::string> decode(const std::string& text, const std::string& key);
    // context 0 encrypts `text` to Base64; context 1 decrypts Base64 `text`.
    static std::optional<std::string> doCipher(const std::string& text, const std::string& key, uint32_t context);

    static std::string encodeBase64WithString(const std::string& text);
    static std::string encodeBase64WithData(const std::string& bytes);
    // Lenient: every "=" and every character outside the alphabet is skipped; a text with any
    // non-ASCII character gives no bytes.
    static std::string decodeBase64WithString(const std::string& text);

    // In place: "+" to "$$", then "/" to "@@" (full-width forms count as the same signs).
    static void formatSpecialCharacters(std::string& text);
    // In place: "$$" to "+", then "@@" to "/".
    static void reformatSpecialCharacters(std::string& text);
    // Percent-escapes what may not stand in an address, then "+" and "/" as well.
    static std::string urlEncode(const std::string& text);
};
