#pragma once
// One weekday of the alarm's repeat list: its localised full name and whether the alarm repeats on it.
//
// A plain value. Nothing here throws but std::bad_alloc.

#include <string>

struct ZKIAlarmRepeatItem {
    std::string day;
    bool selected = false;
};
