/*
 * Reads list elements by index, joins them as text and treats JSON arrays as sets. The set
 * operations share one linear membership test, so their cost grows with the product of both
 * lengths. To that test, a value that is not an array holds nothing.
 */
#include "foundation/ListHelpers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"

namespace {

// Static, so the reference handed out for a missing element stays valid.
const Json& nullJson() {
    static const Json value;
    return value;
}

bool holds(const Json& array, const Json& element) {
    return array.is_array() && std::find(array.begin(), array.end(), element) != array.end();
}

}  // namespace

const Json& objectAtIndexSafe(const Json& array, uint64_t index) {
    if (!array.is_array() || index >= array.size()) return nullJson();
    return array[static_cast<size_t>(index)];
}

std::string string(const Json& array) {
    std::string joined;
    if (!array.is_array()) return joined;
    for (const Json& element : array) {
        joined += element.is_string() ? element.get<std::string>() : core::dumpJson(element);
        joined += ",";
    }
    // Drops the last comma: ["a",1] builds "a,1," and returns "a,1".
    if (!joined.empty()) joined.pop_back();
    return joined;
}

bool compareIgnoreObjectOrderWithArray(const Json& array, const Json& other) {
    if (!array.is_array() || !other.is_array()) return false;
    for (const Json& element : array)
        if (!holds(other, element)) return false;
    // The second pass catches extras in other: [1] against [1,2] passes the first loop.
    for (const Json& element : other)
        if (!holds(array, element)) return false;
    return true;
}

Json arrayForIntersectionWithOtherArray(const Json& array, const Json& other) {
    // A non-null other that is no array gives an empty array instead.
    if (other.is_null() || !array.is_array() || array.empty()) return nullptr;
    Json result = Json::array();
    for (const Json& element : array)
        if (holds(other, element)) result.push_back(element);
    return result;
}

Json arrayForMinusWithOtherArray(const Json& array, const Json& other) {
    if (other.is_null()) return array;
    Json result = Json::array();
    if (!array.is_array()) return result;
    for (const Json& element : array)
        if (!holds(other, element)) result.push_back(element);
    return result;
}
