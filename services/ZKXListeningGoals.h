#pragma once
// The listening goals: the total listening time crossing 10 hours ("ZKU_SDK_GOAL_LISTENED_TO_10H",
// 36000 s) or 100 hours ("ZKU_SDK_GOAL_LISTENED_TO_100H", 360000 s).
//
// A goal is reached once per crossing: when the total was below the threshold before a stream try
// and is at or above it after. A total that already sat on a threshold reaches nothing again. At
// most one goal per try, the 10-hour goal first.
//
// Thread-safe: pure functions. Throws std::bad_alloc.

#include <optional>
#include <string>

class ZKXListeningGoals {
public:
    static constexpr const char* kListenedTo10Hours = "ZKU_SDK_GOAL_LISTENED_TO_10H";
    static constexpr const char* kListenedTo100Hours = "ZKU_SDK_GOAL_LISTENED_TO_100H";
    static constexpr double k10HoursSeconds = 36000;
    static constexpr double k100HoursSeconds = 360000;

    // The goal reached when the listening total goes from `before` to `after` seconds; none when
    // no threshold is crossed.
    static std::optional<std::string> goalReached(double before, double after);
};
