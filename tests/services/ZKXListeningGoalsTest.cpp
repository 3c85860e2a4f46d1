/*
 * Checks, over a table of listening totals in seconds, that a goal is reported only by the step
 * that reaches its threshold.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/ZKXListeningGoals.h"

namespace {

TEST(ZKXListeningGoals, EachGoalOncePerCrossing) {
    struct Case {
        double before;
        double seconds;
        std::optional<std::string> goal;
    };
    // A threshold counts when before < threshold <= after: 35990 + 10 lands on 36000 and reports
    // the goal, while 36000 + 20 starts on it and reports nothing.
    const Case cases[] = {
        {35990, 20, "ZKU_SDK_GOAL_LISTENED_TO_10H"},
        {35990, 10, "ZKU_SDK_GOAL_LISTENED_TO_10H"},
        {35990, 9.5, std::nullopt},
        {36000, 0, std::nullopt},
        {36000, 20, std::nullopt},
        {36010, 20, std::nullopt},
        {0, 0, std::nullopt},
        {359999, 1, "ZKU_SDK_GOAL_LISTENED_TO_100H"},
        {360000, 0, std::nullopt},
        {360000, 100, std::nullopt},
        // One try over both thresholds reaches the 10-hour goal only.
        {35000, 400000, "ZKU_SDK_GOAL_LISTENED_TO_10H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.seconds));
        EXPECT_EQ(ZKXListeningGoals::goalReached(c.before, c.before + c.seconds), c.goal);
    }
}

}  // namespace
