#include "platform/core/Plist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include "platform/core/Files.h"

namespace core {

namespace {

// Seconds between 1970-01-01 and the plist epoch, 2001-01-01 (UTC).
constexpr double kPlistEpoch = 978307200.0;
// Deeper nesting than this is refused: no stored file of the app comes near it, and the
// recursive conversion must not run out of stack on hostile input. Depth counts the file's own
// containers, so that the writer and the reader agree on every value: the root is at 0, and a
// value the file holds as a one-member dictionary (null, a text with NUL characters) keeps its
// member one level below itself.
constexpr int kMaxDepth = 256;
// Binary values of this subtype are dates (in the range BSON leaves to users); Json text never
// makes binary values, so nothing from a server can pass for a date.
constexpr std::uint8_t kDateSubtype = 0x80;
// One-member dictionaries the file holds in place of values it has no kind for.
constexpr char kNullTag[] = "$null";      // {"$null": true}: null
constexpr char kStringTag[] = "$string";  // {"$string": <data>}: a text with NUL characters in it

// True when the file holds `value` as a one-member tag dictionary rather than as itself.
bool storedAsTag(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>().find('\0') != std::string::npos;
    return value.is_null() || value.is_discarded();
}

// True when `value`, placed `depth` containers deep, stays within what the reader takes back.
bool depthWithin(const Json& value, int depth) { return depth + (storedAsTag(value) ? 1 : 0) <= kMaxDepth; }

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

// True when a one-member object of this key and value is, in the file, a tag or an escaped tag:
// the key is a tag's name after any number of extra "$", and the value is of the tag's kind. A
// real object of that shape is written with one more "$" in its key, and read back without it.
bool tagShaped(std::string_view key, const Json& value) {
    while (key.starts_with("$$")) key.remove_prefix(1);
    if (key == kNullTag) return value.is_boolean();
    if (key == kStringTag) return value.is_binary() && !isPlistDate(value);
    return false;
}

bool toJson(plist_t node, Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out = Json::object();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter) return true;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            Json item;
            if (key && toJson(value, item, depth + 1)) {
                out[key] = std::move(item);
            } else if (key) {
                ok = false;
            }
            free(key);
            if (!ok) break;
        }
        free(iter);
        if (!ok) return false;
        if (out.size() != 1) return true;
        auto only = out.begin();
        const std::string name = only.key();
        if (name == kNullTag && only->is_boolean()) {
            out = nullptr;
        } else if (name == kStringTag && only->is_binary() && !isPlistDate(*only)) {
            const auto& bytes = only->get_binary();
            out = std::string(bytes.begin(), bytes.end());
        } else if (name.starts_with("$$") && tagShaped(name, *only)) {
            Json value = std::move(*only);
            out = Json::object({{name.substr(1), std::move(value)}});
        }
        return true;
    }
    case PLIST_ARRAY: {
        out = Json::array();
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            Json item;
            if (!toJson(plist_array_get_item(node, i), item, depth + 1)) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* text = nullptr;
        if (plist_get_node_type(node) == PLIST_KEY) plist_get_key_val(node, &text);
        else plist_get_string_val(node, &text);
        out = text ? std::string(text) : std::string();
        free(text);
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = value != 0;
        return true;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers are kept as their two's complement.
        out = static_cast<int64_t>(value);
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out = value;
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out = std::isfinite(value) ? value : 0.0;
        return true;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        std::vector<uint8_t> data(bytes, bytes + (bytes ? length : 0));
        free(bytes);
        out = Json::binary(std::move(data));
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        out = plistDate(kPlistEpoch + sec + usec / 1e6);
        return true;
    }
    default:
        return false;
    }
}

plist_t fromJson(const Json& value, int depth) {
    if (!depthWithin(value, depth)) return nullptr;
    switch (value.type()) {
    case Json::value_t::object: {
        plist_t dict = plist_new_dict();
        const bool escaped = value.size() == 1 && tagShaped(value.begin().key(), value.begin().value());
        for (const auto& [key, item] : value.items()) {
            // A key is a C string in the file: one with a NUL inside cannot be kept.
            plist_t node = key.find('\0') == std::string::npos ? fromJson(item, depth + 1) : nullptr;
            if (!node) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, (escaped ? "$" + key : key).c_str(), node);
        }
        return dict;
    }
    case Json::value_t::array: {
        plist_t array = plist_new_array();
        for (const auto& item : value) {
            plist_t node = fromJson(item, depth + 1);
            if (!node) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, node);
        }
        return array;
    }
    case Json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        if (text.find('\0') == std::string::npos) return plist_new_string(text.c_str());
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, kStringTag, plist_new_data(text.data(), text.size()));
        return dict;
    }
    case Json::value_t::boolean:
        return plist_new_bool(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
        return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    case Json::value_t::number_unsigned: {
        uint64_t number = value.get<uint64_t>();
        // Beyond the signed range the file could not tell it from a negative number.
        if (number > uint64_t(std::numeric_limits<int64_t>::max())) return plist_new_real(double(number));
        return plist_new_uint(number);
    }
    case Json::value_t::number_float: {
        double number = value.get<double>();
        return plist_new_real(std::isfinite(number) ? number : 0.0);
    }
    case Json::value_t::binary: {
        if (isPlistDate(value)) {
            double micros = std::round((plistDateSeconds(value) - kPlistEpoch) * 1e6);
            double limit = double(std::numeric_limits<int32_t>::max()) * 1e6;
            micros = std::isfinite(micros) ? std::clamp(micros, -limit, limit) : 0.0;
            auto total = static_cast<int64_t>(micros);
            int64_t sec = total >= 0 ? total / 1000000 : -((-total + 999999) / 1000000);
            return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(total - sec * 1000000));
        }
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
    default: {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, kNullTag, plist_new_bool(1));
        return dict;
    }
    }
}

// Counts the deepest nesting of container elements in XML text without parsing it, so the
// plist parser never recurses deeper than we allow.
bool xmlNestingWithin(std::string_view text, int limit) {
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '<') continue;
        std::string_view rest = text.substr(i + 1);
        bool closing = !rest.empty() && rest[0] == '/';
        if (closing) rest.remove_prefix(1);
        bool container = rest.starts_with("dict") || rest.starts_with("array");
        if (!container) continue;
        size_t end = rest.find('>');
        bool selfClosing = end != std::string_view::npos && end > 0 && rest[end - 1] == '/';
        if (closing) --depth;
        else if (!selfClosing && ++depth > limit) return false;
    }
    return true;
}

// libplist's text accessors abort on a text with a NUL character inside, so XML that would
// make one (a raw NUL byte, or a character reference to code point 0) is refused. Valid XML
// can hold neither.
bool xmlFreeOfNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        bool hexadecimal = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hexadecimal) ++i;
        bool nonZero = false;
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (!hexadecimal && !std::isdigit(static_cast<unsigned char>(text[i]))) break;
            nonZero |= text[i] != '0';
        }
        if (!nonZero) return false;
    }
    return true;
}

// Checks that a binary plist's containers nest no deeper than `limit` and form no cycle,
// walking its object table without recursion. libplist's binary reader recurses once per
// level and would overflow the stack on a hostile file; anything this walk cannot follow is
// refused too.
bool binaryNestingWithin(std::string_view data, int limit) {
    constexpr size_t kHeader = 8, kTrailer = 32;
    if (data.size() < kHeader + kTrailer) return false;
    auto byteAt = [&](size_t at) { return static_cast<uint8_t>(data[at]); };
    auto number = [&](size_t at, size_t size, uint64_t& out) {
        if (size == 0 || size > 8 || at > data.size() || data.size() - at < size) return false;
        out = 0;
        for (size_t i = 0; i < size; ++i) out = (out << 8) | byteAt(at + i);
        return true;
    };
    size_t trailer = data.size() - kTrailer;
    size_t offsetSize = byteAt(trailer + 6), refSize = byteAt(trailer + 7);
    uint64_t count = 0, top = 0, table = 0;
    if (!number(trailer + 8, 8, count) || !number(trailer + 16, 8, top) || !number(trailer + 24, 8, table)) return false;
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8) return false;
    if (count == 0 || top >= count || table >= trailer || (trailer - table) / offsetSize < count) return false;

    // The references an object holds (array, set and dictionary members), or false when broken.
    auto children = [&](uint64_t object, std::vector<uint64_t>& out) {
        out.clear();
        uint64_t offset = 0;
        if (!number(size_t(table + object * offsetSize), offsetSize, offset) || offset < kHeader || offset >= trailer)
            return false;
        uint8_t marker = byteAt(size_t(offset));
        uint8_t kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
        uint64_t members = marker & 0xF;
        size_t at = size_t(offset) + 1;
        if (members == 0xF) {
            if (at >= trailer || (byteAt(at) >> 4) != 0x1) return false;
            size_t size = size_t(1) << (byteAt(at) & 0xF);
            if (!number(at + 1, size, members)) return false;
            at += 1 + size;
        }
        uint64_t refs = kind == 0xD ? members * 2 : members;
        if (members > trailer || refs > (trailer - std::min<size_t>(at, trailer)) / refSize) return false;
        for (uint64_t i = 0; i < refs; ++i) {
            uint64_t ref = 0;
            if (!number(at + size_t(i) * refSize, refSize, ref) || ref >= count) return false;
            out.push_back(ref);
        }
        return true;
    };

    // Depth-first walk with an explicit stack; each object's depth is worked out once.
    std::vector<int> depth(size_t(count), -1);  // -1 unseen, -2 on the current path
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> refs;
        size_t next = 0;
        int deepest = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({top, {}, 0, 0});
    if (!children(top, stack.back().refs)) return false;
    depth[size_t(top)] = -2;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.refs.size()) {
            uint64_t child = frame.refs[frame.next++];
            int known = depth[size_t(child)];
            if (known == -2) return false;  // a cycle
            if (known >= 0) {
                frame.deepest = std::max(frame.deepest, known + 1);
                continue;
            }
            if (int(stack.size()) > limit) return false;
            Frame next{child, {}, 0, 0};
            if (!children(child, next.refs)) return false;
            depth[size_t(child)] = -2;
            stack.push_back(std::move(next));
            continue;
        }
        int done = frame.refs.empty() ? 0 : frame.deepest;
        depth[size_t(frame.object)] = done;
        stack.pop_back();
        if (!stack.empty()) stack.back().deepest = std::max(stack.back().deepest, done + 1);
    }
    return depth[size_t(top)] <= limit;
}

}  // namespace

Result<Json> parsePlist(std::string_view bytes) {
    if (bytes.empty()) return fail("empty plist");
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return fail("plist too large");
    bool binary = plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!binary) {
        if (bytes.find("<plist") == std::string_view::npos) return fail("not a plist");
        if (!xmlNestingWithin(bytes, kMaxDepth)) return fail("plist nested too deeply");
        if (!xmlFreeOfNul(bytes)) return fail("plist text holds a NUL character");
    }
    plist_t root = nullptr;
    if (binary) {
        // A damaged binary plist can hold texts with NUL bytes inside, on which libplist's
        // accessors abort. Its XML writer copes with them, and its XML reader never makes them,
        // so a binary plist is read through its XML form.
        if (!binaryNestingWithin(bytes, kMaxDepth)) return fail("malformed or too deeply nested binary plist");
        plist_t raw = nullptr;
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
        if (!raw) return fail("malformed binary plist");
        PlistHolder rawHolder(raw);
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(raw, &xml, &length);
        if (!xml) return fail("malformed binary plist");
        std::string text(xml, length);
        plist_to_xml_free(xml);
        if (!xmlNestingWithin(text, kMaxDepth)) return fail("plist nested too deeply");
        if (!xmlFreeOfNul(text)) return fail("plist text holds a NUL character");
        plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
    } else {
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    if (!root) return fail("malformed plist");
    PlistHolder holder(root);
    Json out;
    if (!toJson(root, out, 0)) return fail("unsupported or too deeply nested plist value");
    return out;
}

std::string plistXml(const Json& value) {
    PlistHolder root(fromJson(value, 0));
    if (!root) root.reset(plist_new_dict());
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string text(xml ? xml : "", xml ? length : 0);
    if (xml) plist_to_xml_free(xml);
    return text;
}

bool fitsInPlist(const Json& value, int depth) {
    if (!depthWithin(value, depth)) return false;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            if (key.find('\0') != std::string::npos || !fitsInPlist(item, depth + 1)) return false;
    } else if (value.is_array()) {
        for (const auto& item : value)
            if (!fitsInPlist(item, depth + 1)) return false;
    }
    return true;
}

Result<Json> readPlist(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return fail(bytes.error());
    auto parsed = parsePlist(bytes.value());
    if (!parsed) return fail(path.string() + ": " + parsed.error());
    return parsed;
}

Result<void> writePlistAtomically(const std::filesystem::path& path, const Json& value) {
    PlistHolder root(fromJson(value, 0));
    if (!root) return fail("value nested too deeply, or with a NUL in a key, for " + path.string());
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) return fail("cannot encode " + path.string());
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return writeFileAtomically(path, text);
}

Json plistDate(double secondsSince1970) {
    std::vector<std::uint8_t> bytes(sizeof secondsSince1970);
    std::memcpy(bytes.data(), &secondsSince1970, sizeof secondsSince1970);
    return Json::binary(std::move(bytes), kDateSubtype);
}

bool isPlistDate(const Json& value) {
    if (!value.is_binary()) return false;
    const auto& bytes = value.get_binary();
    return bytes.has_subtype() && bytes.subtype() == kDateSubtype && bytes.size() == sizeof(double);
}

double plistDateSeconds(const Json& value) {
    double seconds = 0;
    if (isPlistDate(value)) std::memcpy(&seconds, value.get_binary().data(), sizeof seconds);
    return seconds;
}

}  // namespace core
