#include "foundation/TimeHelpers.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"

namespace {

// Dates are read and written in the device's time zone as it is now ($TZ may change while the
// app runs); the platform's formatters are cached per pattern and zone.
class Formatter {
public:
    explicit Formatter(const char* pattern) : pattern_(pattern) {}
    std::string text(double seconds) const { return core::formatDate(seconds, pattern_); }
    // Seconds since 1970, or nothing when the whole text does not follow the format.
    std::optional<double> parse(const std::string& text) const { return core::parseDate(text, pattern_); }

private:
    std::string pattern_;
};

struct Day {
    int32_t year = 0, month = 0, day = 0;
    bool operator==(const Day&) const = default;
};

Day dayOf(double seconds) {
    core::DateParts parts = core::dateParts(seconds);
    return {parts.year, parts.month, parts.day};
}

}  // namespace

std::string relativeTimeFromSeconds(double seconds) {
    static const Formatter monthDay("MM-dd");
    static const Formatter fullDate("yyyy-MM-dd");
    double now = core::now();
    double age = std::max(0.0, now - seconds);
    int64_t whole = static_cast<int64_t>(age);
    if (age < 60) return "刚刚";
    if (age < 3600) return std::to_string(whole / 60) + "分钟前";
    if (age < 86400) return std::to_string(whole / 3600) + "小时前";
    if (age < 259200) return std::to_string(whole / 86400) + "天前";
    if (dayOf(seconds).year == dayOf(now).year) return monthDay.text(seconds);
    return fullDate.text(seconds);
}

std::string relativeTimeFromDateString(const std::optional<std::string>& text) {
    static const Formatter reader("yyyy-MM-dd HH:mm:ss");
    static const Formatter clock("HH:mm");
    static const Formatter monthDayClock("MM-dd HH:mm");
    static const Formatter fullDate("yyyy-MM-dd");
    double now = core::now();
    double date = now;
    if (text && !text->empty()) date = reader.parse(*text).value_or(now);
    Day day = dayOf(date);
    if (day == dayOf(now)) return "今天" + clock.text(date);
    if (day == dayOf(now - 86400)) return "昨天" + clock.text(date);
    if (day == dayOf(now - 2 * 86400)) return "前天" + clock.text(date);
    if (day.year == dayOf(now).year) return monthDayClock.text(date);
    return fullDate.text(date);
}
