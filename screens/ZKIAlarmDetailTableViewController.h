#pragma once
// The alarm editor's table. For now only its time text, which the settings page shows too.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <string>

#include "ZKXDataProvider/ZKXDateFormatter.h"

class ZKIAlarmDetailTableViewController {
public:
    // "07:05 AM": a twelve-hour clock with its day period, in the device's locale and time zone.
    static std::string getTimeString(ZKXDate date);
};
