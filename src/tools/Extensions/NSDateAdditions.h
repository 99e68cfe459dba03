#pragma once
// Date helpers over moments in seconds since 1970, in the device's time zone.
#include <cstdint>
#include <string>

#include "platform/core/Text.h"

namespace NSDate {

// Seconds since 1970 as text without decimals.
std::string timestamp(double moment);
core::DateParts components(double moment);
// The start of the moment's day.
double ymdDate(double moment);
// True when the moment's day plus n is today's day in the same year and month.
bool calWithValue(double moment, int n);
bool isToday(double moment);
bool isYesToday(double moment);
bool isThisYear(double moment);

// Whole calendar units between two moments, each field the difference in that unit alone
// after the larger units were taken (as a calendar's components between two dates).
enum Unit : unsigned { Year = 1, Month = 2, Day = 4, Hour = 8, Minute = 16, Second = 32 };
core::DateParts dateComponents(unsigned units, double from, double to);

}  // namespace NSDate

namespace NSObject {
// The object's address as text ("%p").
std::string address(const void* object);
}
