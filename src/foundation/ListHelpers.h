#pragma once
// Safe reads and set operations on server lists (JSON arrays).
#include <cstdint>
#include <string>

#include "platform/core/Json.h"

// The element at `index`; null when the index is past the end, when the element is null, or
// when `array` is not an array. Every list screen reads its records through it.
const Json& objectAtIndexSafe(const Json& array, uint64_t index);

// Each element's text (texts as they are, other values as JSON) joined with ","; "" when empty.
std::string string(const Json& array);
// True when both arrays hold the same set of distinct elements, whatever order and repeats.
bool compareIgnoreObjectOrderWithArray(const Json& array, const Json& other);
// The elements of `array` (its order, repeats kept) that `other` holds; null when `other` is
// null or `array` is empty.
Json arrayForIntersectionWithOtherArray(const Json& array, const Json& other);
// A copy of `array` without any element of `other`; `array` itself when `other` is null.
Json arrayForMinusWithOtherArray(const Json& array, const Json& other);
