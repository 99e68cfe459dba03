#include "foundation/TimeHelpers.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/core/RunLoop.h"

namespace {

constexpr double kMillis = 1000.0;

// Formatters are made once per format and reused: every visible row asks while scrolling.
class Formatter {
public:
    explicit Formatter(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                          icu::Locale::getRoot(), status);
        if (U_FAILURE(status)) format_.reset();
        else format_->setLenient(false);
    }
    std::string text(double seconds) const {
        if (!format_) return {};
        icu::UnicodeString out;
        format_->format(seconds * kMillis, out);
        std::string utf8;
        out.toUTF8String(utf8);
        return utf8;
    }
    // Seconds since 1970, or nothing when the whole text does not follow the format.
    std::optional<double> parse(const std::string& text) const {
        if (!format_) return std::nullopt;
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        icu::ParsePosition position(0);
        UDate date = format_->parse(input, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
        return date / kMillis;
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

struct Day {
    int32_t year = 0, month = 0, day = 0;
    bool operator==(const Day&) const = default;
};

Day dayOf(double seconds) {
    UErrorCode status = U_ZERO_ERROR;
    static std::unique_ptr<icu::Calendar> calendar(new icu::GregorianCalendar(status));
    calendar->setTimeZone(*std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()));
    calendar->setTime(seconds * kMillis, status);
    Day day;
    day.year = calendar->get(UCAL_YEAR, status);
    day.month = calendar->get(UCAL_MONTH, status);
    day.day = calendar->get(UCAL_DATE, status);
    if (calendar->get(UCAL_ERA, status) == 0) day.year = 1 - day.year;
    return day;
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
