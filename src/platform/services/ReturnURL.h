#pragma once
// Reading the addresses other apps hand back: scheme, action and query fields. Takes any text;
// what does not parse gives empty parts.
#include <map>
#include <string>

namespace services {

struct ReturnURL {
    std::string scheme;                         // before "://" (or ":"), as written
    std::string action;                         // between "://" and "?" without slashes
    std::map<std::string, std::string> fields;  // query fields, percent escapes decoded; first wins
};

ReturnURL parseReturnURL(const std::string& url);
// Replaces %XX escapes by their bytes; a broken escape stays as it is. "+" is kept.
std::string percentDecode(const std::string& text);
// Schemes compare without case (as addresses do).
bool sameScheme(const std::string& a, const std::string& b);
// An integer field: `fallback` when missing or not a whole number in range.
int fieldInt(const ReturnURL& url, const std::string& name, int fallback);

}  // namespace services
