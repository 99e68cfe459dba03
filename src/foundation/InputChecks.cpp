#include "foundation/InputChecks.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The whole text must match, as a "MATCHES" predicate tests it.
class Pattern {
public:
    explicit Pattern(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        if (U_FAILURE(status)) pattern_.reset();
    }
    bool matches(const std::string& text) const {
        if (!pattern_) return false;
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        if (U_FAILURE(status)) return false;
        bool whole = matcher->matches(status);
        return U_SUCCESS(status) && whole;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

// Address book reads match numbers on workers that may still run while the process exits, so the
// patterns are made once and never destroyed: no exit handler takes one from under a worker.
const Pattern& lasting(const char* pattern) { return *new Pattern(pattern); }

}  // namespace

bool checkPhone(const std::string& text) {
    // 14[57] and 15 without 4: a list in brackets is a character class, so no commas belong in it.
    static const Pattern& pattern = lasting(R"(^((13[0-9])|(14[57])|(15[^4\D])|(18[0-9])|(17[0-9]))\d{8}$)");
    return pattern.matches(text);
}

bool checkPassWordLength(const std::string& text) {
    static const Pattern& pattern = lasting(".{6,20}");
    return pattern.matches(text);
}

bool checkIDCard(const std::string& text) {
    static const Pattern& pattern = lasting(
        R"(^(^[1-9]\d{7}((0\d)|(1[0-2]))(([012]\d)|3[0-1])\d{3}$)|)"
        R"((^[1-9]\d{5}[1-9]\d{3}((0\d)|(1[0-2]))(([012]\d)|3[0-1])((\d{4})|\d{3}[Xx])$)$)");
    return pattern.matches(text);
}
