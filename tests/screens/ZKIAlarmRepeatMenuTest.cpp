// The alarm's weekday rows from a mask, and the short label of the days it repeats on.
#include <gtest/gtest.h>

#include <string>

#include "screens/alarm/ZKIAlarmRepeatMenu.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

class ZKIAlarmRepeatMenuTest : public ::testing::Test, protected app::test::AppEnvironment {};

TEST_F(ZKIAlarmRepeatMenuTest, TheLabelJoinsRunsOfThreeDaysAndListsTheOthers) {
    const ZKIAlarmRepeatMenu menu;
    // A run needs at least three days: "0110100" has Monday and Tuesday side by side and still
    // lists them. The week doesn't wrap, so Saturday and Sunday are never neighbours. A mask that
    // isn't seven characters long gives an empty label.
    const struct {
        const char* mask;
        const char* label;
    } cases[] = {
        {"1111111", "Sun-Sat"},
        {"0111110", "Mon-Fri"},
        {"1000001", "Sun,Sat"},
        {"0000001", "Sat"},
        {"0000110", "Thu,Fri"},
        {"0110100", "Mon,Tue,Thu"},
        {"0000000", ""},
        {"", ""},
        // Not one character per day.
        {"11111111", ""},
        {"111", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(menu.getStringLable(c.mask), c.label) << c.mask;
}

TEST_F(ZKIAlarmRepeatMenuTest, TheRowsFollowTheMaskAndAMaskOfAnotherLengthSelectsNoDay) {
    ZKIAlarmRepeatMenu menu("0100001");
    ASSERT_EQ(menu.daysOfTheWeek().size(), 7U);
    EXPECT_EQ(menu.daysOfTheWeek()[1].day, "Monday");
    EXPECT_EQ(menu.getSelected(), "0100001");
    // The days are handed out by reference, so a change made here shows in the mask read next.
    menu.daysOfTheWeek()[0].selected = true;
    EXPECT_EQ(menu.getSelected(), "1100001");
    // Two characters can't cover seven days, so the menu falls back to the default mask.
    EXPECT_EQ(ZKIAlarmRepeatMenu("01").getSelected(), ZKIAlarmRepeatMenu::repeatDefault());
}

}  // namespace
