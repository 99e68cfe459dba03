#pragma once
// The option lists of recruiting posts: experience and education by position from 0, salary by
// value from 1 (a stored salary v is the entry at position v − 1).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QHRecruitModel {
public:
    // Made once, on first use (thread-safe).
    static const QHRecruitModel& sharedInstance();

    const std::vector<std::string> experienceArray{"不限", "一年以上", "两年以上", "三年以上", "五年以上"};
    const std::vector<std::string> salaryArray{"1000元以下",     "1000-2000元/月", "2000-3000元/月", "3000-5000元/月",
                                               "5000-8000元/月", "8000-1万元/月",  "1万以上/月",     "面议"};
    const std::vector<std::string> educationArray{"不限", "中专", "大专", "本科", "硕士", "博士"};

    // The entry at `index`, or "" for any index outside the list (negative ones included).
    static std::string entry(const std::vector<std::string>& list, int64_t index);
    std::string experienceText(int64_t value) const { return entry(experienceArray, value); }
    std::string salaryText(int64_t value) const { return entry(salaryArray, value - 1); }
    std::string educationText(int64_t value) const { return entry(educationArray, value); }
};
