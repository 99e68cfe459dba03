#pragma once
// Relative-time texts of chat, consultation and comment rows.
#include <optional>
#include <string>

// "刚刚", "N分钟前", "N小时前", "N天前" (under three days), else "MM-dd" this year or "yyyy-MM-dd",
// for a time in seconds since 1970; a time in the future counts as now.
std::string relativeTimeFromSeconds(double seconds);

// "今天HH:mm", "昨天HH:mm", "前天HH:mm", else "MM-dd HH:mm" this year or "yyyy-MM-dd", for a text
// "yyyy-MM-dd HH:mm:ss" in the device's time zone; nil, empty or unreadable texts mean now.
std::string relativeTimeFromDateString(const std::optional<std::string>& text);
