/*
 * Reads values out of JSON by path and converts them leniently, with a default for what is missing
 * or cannot be converted. Text is measured for nesting, parsed and kept as an immutable tree that
 * JsonData wrappers share. JsonData's getters find a value with walkDataPath, which understands
 * array indexes; the free readers use walkKeyPath, which maps a path over arrays instead. Both
 * walks yield a pointer, null when nothing is found, that the common converters then turn into a
 * number or text. Containers are returned as copies, or as JSON null when the type does not fit.
 */
#include "foundation/JsonData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

// Applied in both directions: to text before it is parsed and to values before they are written
// out.
constexpr int kMaxDepth = 32;

// Container nesting of JSON text, counted without parsing so that hostile input (thousands
// of "[") is refused before the parser or the destructor ever sees it.
bool nestingWithinLimit(const std::string& text) {
    // Brackets inside strings do not count: {"a":["["]} reaches depth 2, not 3.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // Level 32 passes and level 33 is refused at once, without reading the rest.
            if (++depth > kMaxDepth) return false;
        } else if (c == ']' || c == '}') {
            // May go below zero on surplus closing brackets. Balance is not judged here; the
            // parser rejects such text at the first of them.
            --depth;
        }
    }
    return true;
}

// A scalar counts 0, [] counts 1 and [[1]] counts 2. `limit` bounds the recursion itself, so a
// very deep value cannot exhaust the stack; past the limit the result only says "too deep", not
// how deep.
int nestingOf(const Json& value, int limit) {
    if (!value.is_structured()) return 0;
    if (limit <= 0) return 1;
    int deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, nestingOf(child, limit - 1));
    return deepest + 1;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty path gives one empty part. So
// there is always at least one part.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Sign and digits at the start of `text` (after white space); empty when there are none.
std::string_view leadingIntegerText(const std::string& text) {
    // For "  -12ab" the result is "-12"; a sign without digits gives nothing. The view points into
    // `text` and must not outlive it.
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits) return {};
    return std::string_view(text).substr(start, i - start);
}

// Text without leading digits gives 0, and a number too large for the type stops at its limit
// instead of wrapping.
template <typename Int>
Int saturatingLeadingInt(const std::string& text) {
    std::string_view digits = leadingIntegerText(text);
    if (digits.empty()) return 0;
    bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    Int value = 0;
    for (char c : digits) {
        int d = c - '0';
        if (!negative) {
            // Tests before multiplying, because signed overflow is undefined. For 32 bits and
            // value 214748364, a next digit 7 gives exactly 2147483647, while 8 exceeds the bound
            // of 214748363 and returns the maximum.
            if (value > (std::numeric_limits<Int>::max() - d) / 10) return std::numeric_limits<Int>::max();
            value = value * 10 + d;
        } else {
            // Negative numbers are built downwards, since the minimum has no positive counterpart:
            // -2147483648 is reached exactly, and a last digit of 9 is clamped.
            if (value < (std::numeric_limits<Int>::min() + d) / 10) return std::numeric_limits<Int>::min();
            value = value * 10 - d;
        }
    }
    return value;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; NaN gives 0.
template <typename Int>
Int saturate(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // The comparison must include equality: as a double the 64-bit maximum rounds up to 2^63,
    // which no longer fits, and casting it would be undefined.
    if (t >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (t <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(t);
}

// Nullopt, and with it the caller's default, is for null, arrays and objects. A string always
// converts, so "abc" gives 0 and not the default.
template <typename Int>
std::optional<Int> toInt(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
        case Json::value_t::number_integer: {
            int64_t v = value.get<int64_t>();
            if (v > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
            if (v < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
            return static_cast<Int>(v);
        }
        case Json::value_t::number_unsigned: {
            uint64_t v = value.get<uint64_t>();
            // Compared as unsigned; a value above the signed 64-bit maximum would turn negative if
            // it were cast first.
            if (v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
            return static_cast<Int>(v);
        }
        case Json::value_t::number_float: return saturate<Int>(value.get<double>());
        case Json::value_t::string: return saturatingLeadingInt<Int>(value.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

// JsonData's path walk: keys of objects, "@n" elements of arrays, other parts passed over.
const Json* walkDataPath(const Json* current, const std::string& path) {
    // A part met on a scalar changes nothing: in {"a":5} the path "a.b" still ends at 5. An empty
    // path ends at the starting value.
    for (const std::string& whole : splitPath(path)) {
        if (!current) return nullptr;
        std::string part = whole;
        if (current->is_object() && !part.empty()) {
            // "list@2" is taken apart here: "list" is looked up as the key, and "@2" is left for
            // the array step below. Without an "@" the next part applies to the value found, so
            // "list.@2" leads to the same element.
            size_t at = part.find('@');
            auto it = current->find(part.substr(0, at));
            if (it == current->end()) return nullptr;
            current = &*it;
            if (at == std::string::npos) continue;
            part = part.substr(at);
        }
        if (current->is_array() && !part.empty()) {
            if (part.front() != '@') return nullptr;
            // One index is used per part, so an array within an array needs another part, as in
            // "m@1.@0". Negative and too large indexes find nothing.
            int64_t index = json_convert::leadingInt64(part.substr(1));
            if (index < 0 || static_cast<uint64_t>(index) >= current->size()) return nullptr;
            current = &(*current)[static_cast<size_t>(index)];
        }
    }
    return current;
}

// The dictionary readers' path walk: keys only; an array maps the rest of the path over its
// elements. Returns a pointer into `root`, or into `scratch` when an array had to be built.
std::optional<Json> mapOverArray(const Json& array, const std::vector<std::string>& parts, size_t from);

// Returns a copy because a result built from an array has no place in the source tree. It and
// mapOverArray call each other, so arrays at several levels come out as nested arrays.
std::optional<Json> walkKeyPathCopy(const Json& value, const std::vector<std::string>& parts, size_t from) {
    const Json* current = &value;
    for (size_t i = from; i < parts.size(); ++i) {
        // Tested only while parts remain: an array at the end of the path is returned as it is.
        if (current->is_array()) return mapOverArray(*current, parts, i);
        if (!current->is_object()) return std::nullopt;
        auto it = current->find(parts[i]);
        if (it == current->end()) return std::nullopt;
        current = &*it;
    }
    return *current;
}

// Keeps positions: each element yields one entry, null when the path fails there. In
// {"a":[{"b":1},{"c":2}]} the path "a.b" gives [1,null].
std::optional<Json> mapOverArray(const Json& array, const std::vector<std::string>& parts, size_t from) {
    Json out = Json::array();
    for (const Json& element : array) {
        std::optional<Json> found = walkKeyPathCopy(element, parts, from);
        out.push_back(found ? std::move(*found) : Json());
    }
    return out;
}

// The result may point into `scratch`, so the caller must keep it alive for as long as the pointer
// is used.
const Json* walkKeyPath(const Json& dict, const std::string& keyPath, Json& scratch) {
    if (!dict.is_object()) return nullptr;
    // A key without a dot is looked up directly, sparing the split. A dot always separates parts,
    // so a key that itself contains one cannot be reached this way.
    if (keyPath.find('.') == std::string::npos) {
        auto it = dict.find(keyPath);
        return it == dict.end() ? nullptr : &*it;
    }
    std::vector<std::string> parts = splitPath(keyPath);
    const Json* current = &dict;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (current->is_array()) {
            std::optional<Json> mapped = mapOverArray(*current, parts, i);
            if (!mapped) return nullptr;
            // Moved into the caller's object because `mapped` dies on return and a pointer to it
            // would dangle.
            scratch = std::move(*mapped);
            return &scratch;
        }
        if (!current->is_object()) return nullptr;
        auto it = current->find(parts[i]);
        if (it == current->end()) return nullptr;
        current = &*it;
    }
    return current;
}

}  // namespace

namespace json_convert {

int32_t leadingInt32(const std::string& text) { return saturatingLeadingInt<int32_t>(text); }
int64_t leadingInt64(const std::string& text) { return saturatingLeadingInt<int64_t>(text); }

// Marks out the longest number at the start of the text, then converts just that piece: "
// +1.5e3kg" gives 1500, and text without digits gives 0.
double leadingDouble(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++intDigits;
    if (i < text.size() && text[i] == '.') {
        size_t afterPoint = i + 1;
        size_t j = afterPoint;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++fracDigits;
        // The point is taken only with a digit on either side, so "1." and ".5" are numbers and
        // "." is not.
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return 0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        // An exponent counts only with digits of its own: "2em" and "2e+" both give 2.
        if (j > expStart) end = j;
    }
    std::string number = text.substr(start, end - start);
    // std::from_chars does not accept a leading plus sign.
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; the text still names a huge or tiny number.
        bool negative = !number.empty() && number.front() == '-';
        // The sign of the exponent tells the two range errors apart: "1e999" becomes infinity and
        // "1e-999" becomes zero, with the number's own sign kept.
        size_t e = number.find_first_of("eE");
        bool tiny = e != std::string::npos && number.size() > e + 1 && number[e + 1] == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return ec == std::errc() ? value : 0;
}

std::optional<int64_t> toInt64(const Json& value) { return toInt<int64_t>(value); }
std::optional<int32_t> toInt32(const Json& value) { return toInt<int32_t>(value); }

// Booleans become "1" and "0". Null, arrays and objects have no text form here and give nullopt.
std::optional<std::string> toText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::boolean: return std::string(value.get<bool>() ? "1" : "0");
        case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case Json::value_t::number_float: {
            double d = value.get<double>();
            // Whole floats lose their fraction, so 3.0 reads "3" while 2.5 stays "2.5". The bound
            // keeps the cast well inside 64 bits; larger values are written by dump().
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
                return std::to_string(static_cast<int64_t>(d));
            }
            // Named by hand because dump() would write these values as null.
            if (!std::isfinite(d)) return std::string(std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
            return value.dump();
        }
        default: return std::nullopt;
    }
}

}  // namespace json_convert

// ---- JsonData

JsonData::JsonData() = default;

// Nesting is tested before parsing, for the parser must not meet overly deep text. Any refusal,
// including a bare scalar such as 5 at the top, leaves the wrapper without a tree, and its getters
// then return their defaults.
JsonData::JsonData(const std::string& text) {
    if (!nestingWithinLimit(text)) return;
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_structured()) return;
    root_ = std::make_shared<const Json>(std::move(parsed));
    valid_ = true;
}

// Wraps a value that is already parsed. Neither nesting nor type is tested, and valid_ is not set
// here as it is after a successful parse.
JsonData::JsonData(Json object) : root_(std::make_shared<const Json>(std::move(object))) {}

// No path means the root itself. The pointer is valid only while the tree is held, so the getters
// copy or convert before returning.
const Json* JsonData::objFor(const std::optional<std::string>& path) const {
    if (!root_) return nullptr;
    if (!path) return root_.get();
    return walkDataPath(root_.get(), *path);
}

// A path that leads nowhere gives an empty wrapper, so chained reads need no test in between and
// end in their defaults.
JsonData JsonData::dataFor(const std::string& path) const {
    const Json* found = objFor(path);
    if (!found) return JsonData();
    // Shares the parsed values: the new wrapper keeps the whole tree alive.
    return JsonData(std::shared_ptr<const Json>(root_, found), false);
}

// Clamped to 32 bits although the result type is wider: 3000000000 comes back as 2147483647. The
// default is passed through unclamped.
int64_t JsonData::intValue(const std::string& path, int64_t defaultValue) const {
    const Json* found = objFor(path);
    if (!found) return defaultValue;
    return toInt<int32_t>(*found).value_or(defaultValue);
}

std::optional<std::string> JsonData::strValue(const std::string& path) const {
    const Json* found = objFor(path);
    return found ? json_convert::toText(*found) : std::nullopt;
}

std::string JsonData::strValue(const std::string& path, const std::string& defaultValue) const {
    return strValue(path).value_or(defaultValue);
}

Json JsonData::dictValue(const std::string& path) const {
    const Json* found = objFor(path);
    return found && found->is_object() ? *found : Json();
}

Json JsonData::arrayValue(const std::string& path) const {
    const Json* found = objFor(path);
    return found && found->is_array() ? *found : Json();
}

// Writes only objects and arrays. Depth is measured first because dump() recurses, and the limit
// passed is one above the maximum so that a value just over it is still recognized.
std::optional<std::string> JsonData::jsonStringForObj(const Json& object) {
    if (!object.is_structured()) return std::nullopt;
    if (nestingOf(object, kMaxDepth + 1) > kMaxDepth) return std::nullopt;
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

// ---- dictionary readers

int32_t intValue(const Json& dict, const std::string& keyPath, int32_t defaultValue) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    return found ? toInt<int32_t>(*found).value_or(defaultValue) : defaultValue;
}

int64_t longValue(const Json& dict, const std::string& keyPath, int64_t defaultValue) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    return found ? toInt<int64_t>(*found).value_or(defaultValue) : defaultValue;
}

// Casting a double beyond float's range is undefined, so such values become infinity first. NaN
// fails both comparisons and passes through the cast as NaN.
static float narrowToFloat(double value) {
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Strings are read by their leading number, so "1.5x" gives 1.5 and "abc" gives 0; the default is
// left for missing values, null and containers.
float floatValue(const Json& dict, const std::string& keyPath, float defaultValue) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    if (!found) return defaultValue;
    if (found->is_string()) return narrowToFloat(json_convert::leadingDouble(found->get_ref<const std::string&>()));
    if (found->is_boolean()) return found->get<bool>() ? 1.0f : 0.0f;
    if (found->is_number()) return narrowToFloat(found->get<double>());
    return defaultValue;
}

std::optional<std::string> strValue(const Json& dict, const std::string& keyPath) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    return found ? json_convert::toText(*found) : std::nullopt;
}

// An empty string that is present is returned as it is; the default does not replace it.
std::string strValue(const Json& dict, const std::string& keyPath, const std::string& defaultValue) {
    return strValue(dict, keyPath).value_or(defaultValue);
}

// Also returns the array built when the path crosses one. The copy is made before `scratch` goes
// out of scope.
Json arrayValue(const Json& dict, const std::string& keyPath) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    return found && found->is_array() ? *found : Json();
}

// A path that crosses an array gives null here, because the mapped result is itself an array.
Json dictionaryValue(const Json& dict, const std::string& keyPath) {
    Json scratch;
    const Json* found = walkKeyPath(dict, keyPath, scratch);
    return found && found->is_object() ? *found : Json();
}

// Takes a plain key, not a path: dots are not split. The value keeps its JSON type, so the number
// 7 and the string "7" stay distinct.
Json idValue(const Json& dict, const std::string& key) {
    if (!dict.is_object()) return nullptr;
    auto found = dict.find(key);
    return found != dict.end() && (found->is_string() || found->is_number()) ? *found : Json();
}

// Only spaces count as blank: "  " is empty, but a tab or line break makes the text non-empty.
bool notEmpty(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

bool notEmpty(const std::optional<std::string>& text) { return text && notEmpty(*text); }
