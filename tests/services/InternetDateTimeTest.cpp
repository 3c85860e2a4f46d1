/*
 * Checks the date reader used for feed-style text against a table of inputs and expected instants.
 * Each row goes through InternetDateTime::dateFromAllFormats, and the result must equal the
 * expected optional date, so a rejected text is as much a part of the contract as a parsed one.
 * Expected dates are built from calendar arithmetic in UTC, independent of the parser and of the
 * machine's time zone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "services/InternetDateTime.h"

namespace {

using namespace std::chrono_literals;

// `day` June 2003 at `time` UTC.
std::optional<ZKXDate> june(unsigned day, std::chrono::nanoseconds time) {
    using namespace std::chrono;
    // Adding nanoseconds yields a nanosecond time point, so it is cast back to the duration
    // ZKXDate holds; june(10, 4h) is 04:00 UTC on the tenth.
    return time_point_cast<ZKXDate::duration>(sys_days{year(2003) / 6 / day} + time);
}
std::optional<ZKXDate> june10(std::chrono::nanoseconds time) {
    return june(10, time);
}

TEST(InternetDateTime, ReadsRfc822ThenRfc3339Forms) {
    struct Case {
        std::optional<std::string> text;
        std::optional<ZKXDate> date;
    };
    // Expected times have the zone offset taken off: 04:00 at +0200 is 02:00 UTC, and 04:00 at
    // -03:30 is 07:30 UTC. A text without a zone is read as UTC. The weekday isn't matched against
    // the date: 1 June 2003 was a Sunday, yet the row saying "tue" expects a date.
    const Case cases[] = {
        // RFC 822, with and without weekday, seconds and zone.
        {"Tue, 10 Jun 2003 04:00:00 GMT", june10(4h)},
        {"10 Jun 2003 04:00 PDT", june10(11h)},
        {"10 Jun 2003 04:00:00 +0200", june10(2h)},
        {"Tuesday, 10 June 2003 04:00:00 -03:30", june10(7h + 30min)},
        {"Tue, 10 Jun 2003 04:00:00 GMT+02:00", june10(2h)},
        {"Tue, 10 Jun 2003 04:00:00", june10(4h)},
        {"tue, 1 jun 2003 04:00 est", june(1, 9h)},
        {"  Tue, 10 Jun 2003 04:00:00 UT\n", june10(4h)},
        // RFC 3339, with a zone, fractional seconds and a zone, and without a zone.
        {"2003-06-10T04:00:00Z", june10(4h)},
        {"2003-06-10T04:00:00.123+0200", june10(2h + 123ms)},
        {"2003-06-10T04:00:00+02:00", june10(2h)},
        {"2003-06-10T04:00:00-0130", june10(5h + 30min)},
        {"2003-06-10T04:00:00", june10(4h)},
        {"2003-06-10T04:00:00.5Z", june10(4h + 500ms)},
        // Neither.
        {"10/06/2003", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"Tue, 10 Jun 2003 04:00:00 XYZ", std::nullopt},
        {"Tue 10 Jun 2003 04:00:00 GMT", std::nullopt},
        {"Tue, 31 Feb 2003 04:00:00 GMT", std::nullopt},
        {"10 Jun 03 04:00 GMT", std::nullopt},
        {"10 Jun 2003 24:00 GMT", std::nullopt},
        {"2003-06-10T04:00:00+2", std::nullopt},
        {"2003-06-10T04:00:00.Z", std::nullopt},
        {"2003-06-10 04:00:00Z", std::nullopt},
        {"2003-06-10T04:00:00Z trailing", std::nullopt},
        // Beyond what a date holds.
        {"Tue, 10 Jun 2300 04:00:00 GMT", std::nullopt},
        {"1600-06-10T04:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(InternetDateTime::dateFromAllFormats(c.text), c.date);
    }
}

}  // namespace
