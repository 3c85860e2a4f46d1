/*
 * Converts between points in time and date texts of one fixed pattern. Writing uses the process's
 * local zone and appends its offset; reading walks a cursor through the text with two small
 * helpers, checks the ranges and uses the text's own offset to get back to UTC. Neither direction
 * keeps state between calls.
 */
#include "ZKXDataProvider/ZKXDateFormatter.h"

#include <cstdio>
#include <ctime>

namespace {

// Reads exactly `width` decimal digits at `pos`, moving past them.
bool readDigits(std::string_view text, size_t& pos, size_t width, int& out) {
    // On failure neither pos nor out changes. "2017" builds up as 2, 20, 201, 2017.
    if (text.size() < pos + width) return false;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += width;
    out = value;
    return true;
}

bool readChar(std::string_view text, size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) return false;
    ++pos;
    return true;
}

}  // namespace

const ZKXDateFormatter& ZKXDateFormatter::sharedInstance() {
    return *platform::SharedInstance<ZKXDateFormatter>::get(
        [] { return std::make_shared<ZKXDateFormatter>(); });
}

std::string ZKXDateFormatter::stringFromDate(ZKXDate date) const {
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970: half a second before the epoch becomes -1,
    // where a plain cast would give 0.
    std::time_t seconds =
        static_cast<std::time_t>(floor<std::chrono::seconds>(date).time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    // The sign is split off first so that division and remainder stay positive: -210 minutes gives
    // '-', 03 and 30, written "-0330".
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offsetMinutes / 60, offsetMinutes % 60);
    return buffer;
}

std::optional<ZKXDate> ZKXDateFormatter::dateFromString(std::string_view text) const {
    using namespace std::chrono;
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offsetHours = 0, offsetMinutes = 0;
    // The last test makes sure a character is left for the sign read below.
    if (!readDigits(text, pos, 4, year) || !readChar(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !readChar(text, pos, '-') || !readDigits(text, pos, 2, day) || !readChar(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !readChar(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
        !readChar(text, pos, ':') || !readDigits(text, pos, 2, second) || pos >= text.size()) {
        return std::nullopt;
    }
    char sign = text[pos++];
    // Anything after the offset makes the text invalid.
    if ((sign != '+' && sign != '-') || !readDigits(text, pos, 2, offsetHours) ||
        !readDigits(text, pos, 2, offsetMinutes) || pos != text.size()) {
        return std::nullopt;
    }
    year_month_day civil{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                         std::chrono::day(static_cast<unsigned>(day))};
    // ok() rejects days the month does not have, such as 30 February. A leap second written as 60
    // is refused too.
    if (!civil.ok() || hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59) {
        return std::nullopt;
    }
    auto offset = hours(offsetHours) + minutes(offsetMinutes);
    auto wall = sys_days(civil) + hours(hour) + minutes(minute) + seconds(second);
    // A positive offset is ahead of UTC, so it is subtracted: 13:02:11+0100 becomes 12:02:11 UTC.
    auto utc = sign == '+' ? wall - offset : wall + offset;
    return time_point_cast<ZKXDate::duration>(utc);
}
