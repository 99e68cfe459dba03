/*
 * Turns moments, held as seconds since 1970, into calendar parts, day starts and differences. The
 * day tests go through the core date functions and compare with the current time, while the
 * difference between two moments is worked out with an ICU calendar set to the device's time zone.
 * No state is kept between calls.
 */
#include "tools/Extensions/NSDateAdditions.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/core/RunLoop.h"

namespace NSDate {

std::string timestamp(double moment) {
    char buffer[64];
    // Rounds to the nearest second instead of cutting off: 1.6 gives "2".
    std::snprintf(buffer, sizeof buffer, "%.0f", moment);
    return buffer;
}

core::DateParts components(double moment) { return core::dateParts(moment); }

double ymdDate(double moment) {
    auto parts = core::dateParts(moment);
    parts.hour = parts.minute = parts.second = 0;
    return core::dateFromParts(parts);
}

bool calWithValue(double moment, int n) {
    auto day = core::dateParts(ymdDate(moment));
    auto today = core::dateParts(ymdDate(core::now()));
    return day.year == today.year && day.month == today.month && day.day + n == today.day;
}

bool isToday(double moment) { return calWithValue(moment, 0); }
bool isYesToday(double moment) { return calWithValue(moment, 1); }
bool isThisYear(double moment) { return core::dateParts(moment).year == core::dateParts(core::now()).year; }

core::DateParts dateComponents(unsigned units, double from, double to) {
    core::DateParts out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(core::deviceTimeZoneId())));
    // The calendar takes ownership of the zone, hence release().
    icu::GregorianCalendar calendar(zone.release(), status);
    if (U_FAILURE(status)) return out;
    // ICU counts in milliseconds, so both moments are scaled.
    calendar.setTime(from * 1000.0, status);
    const double target = to * 1000.0;
    struct Field {
        Unit unit;
        UCalendarDateFields field;
        int core::DateParts::*member;
    } fields[] = {{Year, UCAL_YEAR, &core::DateParts::year},       {Month, UCAL_MONTH, &core::DateParts::month},
                  {Day, UCAL_DATE, &core::DateParts::day},         {Hour, UCAL_HOUR_OF_DAY, &core::DateParts::hour},
                  {Minute, UCAL_MINUTE, &core::DateParts::minute}, {Second, UCAL_SECOND, &core::DateParts::second}};
    // Must run from the largest unit to the smallest, as each step measures only what the last one
    // left. From 1 January 2024 00:00 to 3 March 05:00, Month, Day and Hour give 2, 2 and 5;
    // without Month, the days come to 62.
    for (const auto& f : fields) {
        if (!(units & f.unit)) continue;
        int32_t diff = calendar.fieldDifference(target, f.field, status);  // advances the calendar
        // Gives back default parts instead of a half-filled result.
        if (U_FAILURE(status)) return core::DateParts{};
        out.*f.member = diff;
    }
    return out;
}

}  // namespace NSDate

namespace NSObject {
std::string address(const void* object) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", object);
    return buffer;
}
}  // namespace NSObject
