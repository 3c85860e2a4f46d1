/*
 * Checks how instants become text through a pattern, a locale and a time zone. Two fixed instants
 * on one Monday feed the tests, so morning, evening and a change of day can be told apart. Locale
 * and zone come either from an argument or from the environment, which scoped helpers set for the
 * length of a block. The expected words depend on the locale alone, the expected hours on the
 * zone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/text/DateFormatter.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using platform::DateFormatter;

// Monday 2020-01-06 07:05:09 UTC, and the same day at 19:45:00.
constexpr std::chrono::system_clock::time_point kMondayMorning{std::chrono::seconds(1578294309)};
constexpr std::chrono::system_clock::time_point kMondayEvening{std::chrono::seconds(1578339900)};

TEST(DateFormatter, WritesTimesAndDaysInTheWordsOfTheLocale) {
    // The instants are written in local time, so the zone is pinned; otherwise the expected hours
    // would depend on the machine.
    zkxtest::ScopedTimeZone utc("UTC");
    // HH counts to 23 and hh to 12, both padded to two digits: 19:45 becomes 07:45 PM. A single h
    // is not padded, and quoted text is copied as it stands. The Buddhist calendar usual in
    // Thailand would give 2563 for 2020.
    const struct {
        const char* pattern;
        const char* locale;
        std::chrono::system_clock::time_point date;
        const char* expected;
    } cases[] = {
        {"HH:mm", "en_US", kMondayMorning, "07:05"},
        {"HH:mm", "en_US", kMondayEvening, "19:45"},
        {"hh:mm a", "en_US", kMondayMorning, "07:05 AM"},
        {"hh:mm a", "en_US", kMondayEvening, "07:45 PM"},
        {"hh:mm a", "ja_JP", kMondayEvening, "07:45 午後"},
        {"h:mm:ss", "en_GB", kMondayMorning, "7:05:09"},
        {"EEEE", "en_US", kMondayMorning, "Monday"},
        {"EEEE", "fr_FR", kMondayMorning, "lundi"},
        {"EEE d", "de_DE", kMondayMorning, "Mo. 6"},
        {"'at' HH:mm", "en_US", kMondayMorning, "at 07:05"},
        // The Gregorian year, also where the locale counts years otherwise.
        {"yyyy-MM-dd", "th_TH", kMondayMorning, "2020-01-06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.locale);
        EXPECT_EQ(DateFormatter(c.pattern, c.locale).stringFromDate(c.date), c.expected);
    }
}

TEST(DateFormatter, FollowsTheDevicesTimeZoneAndLocale) {
    zkxtest::ScopedEnv lcAll("LC_ALL", "fr_FR.UTF-8");
    // Built without a locale and before either zone is set, then used under both: the zone has to
    // be read at each call, not kept from construction.
    const DateFormatter formatter("EEEE HH:mm");
    {
        // 07:05 UTC is 02:05 in New York, still Monday.
        zkxtest::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(formatter.stringFromDate(kMondayMorning), "lundi 02:05");
    }
    {
        // 19:45 UTC is 04:45 on Tuesday in Tokyo.
        zkxtest::ScopedTimeZone tokyo("JST-9");
        // The sign in a POSIX zone text is reversed: JST-9 lies nine hours ahead of UTC. 19:45
        // plus 9 hours is 28:45, which is 04:45 the next day.
        EXPECT_EQ(formatter.stringFromDate(kMondayEvening), "mardi 04:45");
    }
}

// Index 0 is Sunday in each locale here, also in Spanish, where the week usually starts on Monday,
// so callers can index by weekday number.
TEST(DateFormatter, ListsTheWeekdaysSundayFirst) {
    EXPECT_EQ(DateFormatter::weekdaySymbols(DateFormatter::Width::Full, "en_US"),
              (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                        "Saturday"}));
    EXPECT_EQ(DateFormatter::weekdaySymbols(DateFormatter::Width::Short, "en_US"),
              (std::vector<std::string>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(
        DateFormatter::weekdaySymbols(DateFormatter::Width::Full, "es_ES"),
        (std::vector<std::string>{"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"}));
    zkxtest::ScopedEnv lcAll("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(DateFormatter::weekdaySymbols(DateFormatter::Width::Full).front(), "Sonntag");
}

}  // namespace
