#pragma once
// The weekdays the alarm repeats on, as the alarm editor lists them and the settings page labels them:
// seven rows, Sunday first, from a mask of seven characters "0" or "1".
//
//     ZKIAlarmRepeatMenu menu("0111110");
//     menu.getStringLable(menu.getSelected());   // "Mon-Fri" in English
//
// Day names are the device locale's full weekday names. Main thread only. Nothing here throws but
// std::bad_alloc.

#include <string>
#include <vector>

#include "screens/alarm/ZKIAlarmRepeatItem.h"

class ZKIAlarmRepeatMenu {
public:
    // The mask of an alarm that repeats on no day.
    static std::string repeatDefault() { return "0000000"; }

    // A mask of another length than seven stands for repeatDefault().
    explicit ZKIAlarmRepeatMenu(const std::string& mask = repeatDefault());

    // One character per row, Sunday first: "1" for a selected day, "0" otherwise.
    std::string getSelected() const;
    // The short label of `mask`: each day is the first three characters of its name; three or more
    // days in a row read "Mon-Fri", the others are listed with "," ("Sun,Sat": the week does not wrap).
    // No selected day, or a mask of another length than seven, gives the empty text.
    std::string getStringLable(const std::string& mask) const;

    const std::vector<std::string>& daysName() const { return daysName_; }
    std::vector<ZKIAlarmRepeatItem>& daysOfTheWeek() { return daysOfTheWeek_; }

private:
    std::vector<std::string> daysName_;
    std::vector<ZKIAlarmRepeatItem> daysOfTheWeek_;
};
