/*
 * Parses JSON text with a limit on nesting and writes values back as text, neither of them
 * throwing over malformed text or bytes. parseJson() feeds the parser's events through
 * BoundedBuilder, which counts the open levels and passes the events on to the library's builder;
 * that one fills the caller's `result`.
 */
#include "platform/core/JsonText.h"

#include <nlohmann/json.hpp>

namespace core {

namespace {

// nlohmann's own tree builder, with a count of open arrays and objects in front of it: the
// first level past the limit ends the parse.
class BoundedBuilder {
public:
    BoundedBuilder(Json& result, int maxDepth) : builder_(result, false), maxDepth_(maxDepth) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return builder_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return builder_.string(value); }
    bool binary(Json::binary_t& value) { return builder_.binary(value); }
    bool key(Json::string_t& value) { return builder_.key(value); }
    // With a limit of 2, "[[1]]" passes and "[[[1]]]" stops at the third bracket. The refused
    // level never reaches the inner builder, and false ends the parse.
    bool start_object(std::size_t size) { return ++depth_ <= maxDepth_ && builder_.start_object(size); }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return ++depth_ <= maxDepth_ && builder_.start_array(size); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int maxDepth_;
    int depth_ = 0;
};

}  // namespace

Json parseJson(std::string_view text, int maxDepth) {
    Json result;
    BoundedBuilder builder(result, maxDepth);
    // A half-built tree is dropped; callers can tell failure from a parsed null with
    // is_discarded().
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return Json(Json::value_t::discarded);
    return result;
}

// Writes one line without indentation. Invalid UTF-8 becomes the replacement character, where the
// default handler would throw.
std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace core
