/*
 * Turns byte strings into digests, DES-CBC cipher text and Base64, and the latter two back again.
 * The functions share no mutable state: each call builds its own context and buffers, and only the
 * constant alphabet tables are common. Both DES directions take key and vector through the same
 * 8-byte fitting, so what one writes the other can read with equal arguments. Base64 has two
 * readers: the strict one checks the text first and then decodes the collected values, while the
 * lenient one decodes as it scans and skips what it does not know.
 */
#include "platform/core/Crypto.h"

#include <algorithm>
#include <array>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

namespace core {

namespace {

std::string hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half goes first, and each byte gives two digits even when it is small: 0x0a
        // becomes "0a".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

std::array<uint8_t, DES_BLOCK_SIZE> block8(std::string_view bytes) {
    std::array<uint8_t, DES_BLOCK_SIZE> out{};
    // Stops at whichever ends first, the block or the input; bytes not reached keep the zero they
    // were initialized with.
    for (size_t i = 0; i < out.size() && i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
    return out;
}

des_ctx desKey(std::string_view key) {
    des_ctx ctx;
    auto bytes = block8(key);
    // The result only flags weak keys; the schedule is set either way, as other DES
    // implementations use such keys too.
    des_set_key(&ctx, bytes.data());
    return ctx;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of one alphabet character, or -1 for any other byte, "=" and white space
// included; base64Decode handles those two before it asks.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes alphabet values, 4 to 3 bytes; a last group of 2 or 3 values gives 1 or 2 bytes.
std::string decodeValues(const std::string& values) {
    std::string out;
    // Room for the whole groups plus the two bytes a last partial group can add.
    out.reserve(values.size() / 4 * 3 + 2);
    size_t i = 0;
    for (; i + 4 <= values.size(); i += 4) {
        uint32_t n = (uint32_t(values[i]) << 18) | (uint32_t(values[i + 1]) << 12) | (uint32_t(values[i + 2]) << 6) |
                     uint32_t(values[i + 3]);
        out += char(n >> 16);
        out += char((n >> 8) & 0xff);
        out += char(n & 0xff);
    }
    // Zero, 2 or 3 values can remain. A lone value holds only 6 bits, less than a byte, and is
    // dropped here; base64Decode refuses such text before it comes this far.
    size_t rest = values.size() - i;
    if (rest >= 2) {
        uint32_t n = (uint32_t(values[i]) << 18) | (uint32_t(values[i + 1]) << 12);
        if (rest == 3) n |= uint32_t(values[i + 2]) << 6;
        out += char(n >> 16);
        if (rest == 3) out += char((n >> 8) & 0xff);
    }
    return out;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

std::string sha1Hex(std::string_view bytes) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&ctx, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

std::string desCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    // Between 1 and 8, never 0: 5 bytes of input get 3 bytes of value 3, and 8 bytes get a further
    // block of eight 8s. The decrypting side relies on the last byte being a padding count.
    size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    // The string starts out filled with the padding value; copying the input over its front leaves
    // just the tail as padding.
    std::string padded(plain.size() + pad, static_cast<char>(pad));
    std::copy(plain.begin(), plain.end(), padded.begin());
    des_ctx ctx = desKey(key);
    // A local copy, since Nettle writes the last cipher block back into the vector as it goes.
    auto vector = block8(iv);
    std::string out(padded.size(), '\0');
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, vector.data(), padded.size(),
                reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(padded.data()));
    return out;
}

Result<std::string> desCbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
    // Empty input is refused too: encryption gives at least one block, and out.back() below needs
    // a byte to read.
    if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return fail("cipher text is not whole DES blocks");
    des_ctx ctx = desKey(key);
    auto vector = block8(iv);
    std::string out(cipher.size(), '\0');
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, vector.data(), cipher.size(),
                reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(cipher.data()));
    auto pad = static_cast<unsigned char>(out.back());
    // With the count held to 1 through 8 and at least 8 bytes of output, the subtractions below
    // cannot wrap around.
    if (pad == 0 || pad > DES_BLOCK_SIZE) return fail("bad padding");
    for (size_t i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) != pad) return fail("bad padding");
    return out.substr(0, out.size() - pad);
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Goes through unsigned char first: a byte of 0x80 or more in a signed char would otherwise
    // spread its sign bit over the whole group.
    auto at = [&](size_t k) { return uint32_t(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte "M" (77) gives the values 19 and
        // 16 and so "TQ=="; the two bytes "Ma" give "TWE=".
        uint32_t n = at(i) << 16;
        if (rest == 2) n |= at(i + 1) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Result<std::string> base64Decode(std::string_view text) {
    std::string values;
    values.reserve(text.size());
    size_t padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            if (++padding > 2) return fail("too much Base64 padding");
            continue;
        }
        int value = base64Value(c);
        // Nothing but white space and more padding may follow the first "=", so two encoded texts
        // joined together are refused if the first one ends in padding.
        if (value < 0 || padding > 0) return fail("not Base64 text");
        values += char(value);
    }
    size_t rest = values.size() % 4;
    if (rest == 1) return fail("Base64 text ends in the middle of a byte");
    // Padding is optional, but when present it must fill up the last group exactly: "TQ" and
    // "TQ==" pass, "TQ=" (2 + 1) and "TWFu=" (no partial group) do not.
    if (padding > 0 && (rest == 0 || rest + padding != 4)) return fail("misplaced Base64 padding");
    return decodeValues(values);
}

// The value of each byte in the alphabet; 64 for every byte outside it.
constexpr std::array<uint8_t, 256> kBase64Values = [] {
    std::array<uint8_t, 256> values{};
    // 64 is the first number that does not fit in 6 bits, so a single bit tells an outside byte
    // from the values 0 to 63.
    values.fill(64);
    for (uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}();

// One pass straight into the output: a picture of a large contacts book is megabytes of it.
std::string base64DecodeLenient(std::string_view text) {
    // The most the text can give, as the writes below go through a bare pointer without a bounds
    // check: 7 characters make at most 7 / 4 * 3 + 2 = 5 bytes. The end of the function cuts the
    // string to what was written.
    std::string out(text.size() / 4 * 3 + 2, '\0');
    char* at = out.data();
    const auto* next = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = next + text.size();
    uint32_t group = 0;
    int count = 0;
    while (next < end) {
        // Whole groups of four as they come, until one holds a byte outside the alphabet.
        for (; count == 0 && end - next >= 4; next += 4) {
            const uint32_t a = kBase64Values[next[0]], b = kBase64Values[next[1]], c = kBase64Values[next[2]],
                           d = kBase64Values[next[3]];
            // One test for all four bytes. Leaving here does not move `next`, so the step below
            // reads the same group again byte by byte; once that has completed a group and the
            // count is back at 0, the fast loop takes over again.
            if ((a | b | c | d) & 64) break;
            const uint32_t whole = a << 18 | b << 12 | c << 6 | d;
            *at++ = char(whole >> 16);
            *at++ = char(whole >> 8);
            *at++ = char(whole);
        }
        if (next == end) break;
        const uint32_t value = kBase64Values[*next++];
        if (value == 64) continue;
        group = group << 6 | value;
        if (++count == 4) {
            *at++ = char(group >> 16);
            *at++ = char(group >> 8);
            *at++ = char(group);
            group = 0;
            count = 0;
        }
    }
    // A last group of 2 or 3 values gives 1 or 2 bytes; a lone value gives nothing.
    if (count >= 2) {
        // Moves the values to where they would sit in a full group of 24 bits: 2 values shift by
        // 12, 3 values by 6. For "TQ", 19 << 6 | 16 is 1232, and shifted by 12 its top byte is 77,
        // "M".
        group <<= 6 * (4 - count);
        *at++ = char(group >> 16);
        if (count == 3) *at++ = char(group >> 8);
    }
    out.resize(size_t(at - out.data()));
    return out;
}

}  // namespace core
