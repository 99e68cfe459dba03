#pragma once
// Typed, crash-proof access to parsed server records: the JsonData wrapper with its "."/"@"
// key paths, the dictionary readers every screen reads record fields with, and notEmpty.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"

// Read-only view of a parsed JSON value. Key paths split at "."; "@n" picks element n of an
// array ("data.list@0.name"). Whatever is missing or of another kind reads as nil, 0 or the
// default given; nothing here throws.
class JsonData {
public:
    // Parses `text`; only an object or an array nested at most 32 levels deep is accepted.
    explicit JsonData(const std::string& text);
    explicit JsonData(const char* text) : JsonData(std::string(text ? text : "")) {}
    // Wraps an already parsed value (valid() stays false, as nothing was parsed).
    explicit JsonData(Json object);
    JsonData();

    static JsonData withString(const std::string& text) { return JsonData(text); }
    static JsonData withObject(Json object) { return JsonData(std::move(object)); }

    // The root value; nullptr when there is none.
    const Json* node() const { return root_.get(); }
    bool valid() const { return valid_; }

    // The value at `path` (the root for nullopt); nullptr when the path leads nowhere.
    const Json* objFor(const std::optional<std::string>& path) const;
    // A wrapper over objFor(path), sharing this wrapper's values.
    JsonData dataFor(const std::string& path) const;

    int64_t intValue(const std::string& path, int64_t defaultValue = 0) const;
    std::optional<std::string> strValue(const std::string& path) const;
    std::string strValue(const std::string& path, const std::string& defaultValue) const;
    // The value when it is an object (array), else null.
    Json dictValue(const std::string& path) const;
    Json arrayValue(const std::string& path) const;

    // Compact JSON text of an object or an array; nullopt for any other value and for one
    // that cannot be written (nested deeper than 32 levels, text that is not UTF-8).
    static std::optional<std::string> jsonStringForObj(const Json& object);

private:
    JsonData(std::shared_ptr<const Json> root, bool valid) : root_(std::move(root)), valid_(valid) {}

    std::shared_ptr<const Json> root_;
    bool valid_ = false;
};

// The dictionary readers. `keyPath` splits at "." into keys of nested objects; passing
// through an array applies the rest of the path to each element and collects an array
// (which only arrayValue returns). Numbers and texts convert as the server's records need:
// "42abc" reads as 42, 7 reads as "7"; everything else gives the default.
int32_t intValue(const Json& dict, const std::string& keyPath, int32_t defaultValue = 0);
int64_t longValue(const Json& dict, const std::string& keyPath, int64_t defaultValue = 0);
float floatValue(const Json& dict, const std::string& keyPath, float defaultValue = 0);
std::optional<std::string> strValue(const Json& dict, const std::string& keyPath);
std::string strValue(const Json& dict, const std::string& keyPath, const std::string& defaultValue);
// An id as the server wrote it (a text or a number), for a request naming its record: never
// re-read as a number, which would name "a1" and "b2" both 0. Null for anything else.
Json idValue(const Json& dict, const std::string& key);
// The value when it is an array (object); null otherwise. A null Json iterates as empty.
Json arrayValue(const Json& dict, const std::string& keyPath);
Json dictionaryValue(const Json& dict, const std::string& keyPath);

// False for the empty text and for a text of spaces (U+0020) only; tabs and line ends count.
bool notEmpty(const std::string& text);
bool notEmpty(const std::optional<std::string>& text);

namespace json_convert {
// The conversions shared by both readers and by the record store.
// Leading white space, optional sign, decimal digits; saturates at the type's ends; 0 when
// the text does not start so.
int32_t leadingInt32(const std::string& text);
int64_t leadingInt64(const std::string& text);
// The longest leading decimal number (digits, point, exponent); 0 when there is none.
double leadingDouble(const std::string& text);
// Integer conversion of a JSON number or text (nullopt for any other kind).
std::optional<int64_t> toInt64(const Json& value);
std::optional<int32_t> toInt32(const Json& value);
// Text of a JSON text or number (integers without a fraction, booleans as 1/0).
std::optional<std::string> toText(const Json& value);
}  // namespace json_convert
