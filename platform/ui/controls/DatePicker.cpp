/*
 * Keeps one point in time and shows or changes its local hour and minute. Reads go through
 * localTime(), which breaks the date into local calendar fields. Changes run the other way:
 * setTimeFromUser() parses the text and hands numbers to setTime(), which rebuilds the date with
 * mktime() and stores it through setDate(). Only the user path sends an action, and it does so
 * after the new date is stored.
 */
#include "platform/ui/controls/DatePicker.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/runloop/Clock.h"

namespace ui {

namespace {

std::tm localTime(DatePicker::Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// Exactly two digits at `at`, within 0..`maximum`.
std::optional<int> twoDigits(std::string_view text, std::size_t at, int maximum) {
    // Checked first, since from_chars below reads two characters from `at` on.
    if (text.size() < at + 2) return std::nullopt;
    int value = -1;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + 2, value);
    // from_chars stops at the first character that is no digit, so "7a" parses as 7 but ends one
    // short and is refused.
    if (error != std::errc() || end != begin + 2 || value < 0 || value > maximum) return std::nullopt;
    return value;
}

}  // namespace

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(platform::Clock::current()->wallNow()) {}

void DatePicker::setDate(Date date) {
    setProperty(date_, date);
}

int DatePicker::hour() const {
    return localTime(date_).tm_hour;
}

int DatePicker::minute() const {
    return localTime(date_).tm_min;
}

bool DatePicker::setTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    std::tm parts = localTime(date_);
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = 0;
    parts.tm_isdst = -1;  // whatever holds on that day at that time
    const std::time_t seconds = std::mktime(&parts);
    // mktime() reports failure as -1; the date is then left as it was.
    if (seconds == -1) return false;
    setDate(std::chrono::system_clock::from_time_t(seconds));
    return true;
}

bool DatePicker::setTimeFromUser(std::string_view text) {
    if (text.size() != 5 && text.size() != 8) return false;
    // The length check above makes indexes 2 and 5 readable. Seconds are dropped later but must
    // still be valid: "07:30:75" is refused.
    if (text[2] != ':' || (text.size() == 8 && (text[5] != ':' || !twoDigits(text, 6, 59)))) return false;
    const auto hours = twoDigits(text, 0, 23);
    const auto minutes = twoDigits(text, 3, 59);
    if (!hours || !minutes) return false;
    const Date before = date_;
    if (!setTime(*hours, *minutes)) return false;
    // Whole dates are compared, so picking 07:30 when the date stands at 07:30:12 counts as a
    // change, because setTime() zeroes the seconds.
    if (date_ != before) sendActions(ValueChanged);
    return true;
}

std::string DatePicker::timeText() const {
    const std::tm parts = localTime(date_);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", parts.tm_hour, parts.tm_min);
    return text;
}

void DatePicker::describe(nlohmann::json& node) const {
    Control::describe(node);
    node["st"]["time"] = timeText();
}

}  // namespace ui
