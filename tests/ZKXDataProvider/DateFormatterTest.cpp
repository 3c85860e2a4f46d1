/*
 * Checks that ZKXDateFormatter writes a date as local time with a numeric offset, reads such texts
 * back to the same instant and gives no date for other forms. Each zone is set for one scope only,
 * and the shared formatter has to follow the change.
 */
#include <gtest/gtest.h>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

// 2017-05-04T12:02:11Z
const ZKXDate kMay4 = ZKXDate(std::chrono::seconds(1493899331));

TEST(ZKXDateFormatter, WritesLocalTimeWithItsOffset) {
    const auto& formatter = ZKXDateFormatter::sharedInstance();
    {
        zkxtest::ScopedTimeZone zone("Europe/London");
        EXPECT_EQ(formatter.stringFromDate(kMay4), "2017-05-04T13:02:11+0100");
        // Milliseconds are cut, not rounded up to :12.
        EXPECT_EQ(formatter.stringFromDate(kMay4 + std::chrono::milliseconds(999)),
                  "2017-05-04T13:02:11+0100");
    }
    {
        zkxtest::ScopedTimeZone zone("America/St_Johns");
        // An offset with a half hour tests its minutes: 12:02 less 2:30 is 09:32.
        EXPECT_EQ(formatter.stringFromDate(kMay4), "2017-05-04T09:32:11-0230");
    }
    {
        zkxtest::ScopedTimeZone zone("UTC");
        EXPECT_EQ(formatter.stringFromDate(kMay4), "2017-05-04T12:02:11+0000");
    }
}

TEST(ZKXDateFormatter, ReadsItsOwnTextsBackInAnyZone) {
    const auto& formatter = ZKXDateFormatter::sharedInstance();
    // Neither text below carries Tokyo's offset, so a reader using the local zone instead would
    // miss the instant.
    zkxtest::ScopedTimeZone zone("Asia/Tokyo");
    EXPECT_EQ(formatter.dateFromString("2017-05-04T13:02:11+0100"), kMay4);
    EXPECT_EQ(formatter.dateFromString("2017-05-04T09:32:11-0230"), kMay4);
    EXPECT_EQ(formatter.dateFromString(formatter.stringFromDate(kMay4)), kMay4);
}

TEST(ZKXDateFormatter, GivesNoDateForTextsOfAnotherForm) {
    const char* texts[] = {
        "",
        "2017-05-04",
        "2017-05-04T13:02:11",
        "2017-05-04T13:02:11Z",
        "2017-05-04T13:02:11+01:00",
        "2017-05-04 13:02:11+0100",
        "2017-02-30T13:02:11+0100",
        "2017-05-04T24:02:11+0100",
        "2017-05-04T13:02:11+0100 ",
        "17-05-04T13:02:11+0100",
    };
    // A lenient reader would turn 30 February into 2 March.
    for (const char* text : texts) {
        EXPECT_FALSE(ZKXDateFormatter::sharedInstance().dateFromString(text)) << text;
    }
}

}  // namespace
