#pragma once
// The alarm-clock setting and its stored form, the JSON object of the alarm
// file: "mHour", "mMinute" (integers), "mActive" (boolean), "mRepeat"
// (string) and "playerObject" (the station's alarm-file form; written only
// for a station, so a podcast item is not kept).
//
// Threads: plain value; read from several threads once no thread writes it.
// Nothing throws apart from allocation failure; the stored form is
// type-checked key by key (a wrong-typed value reads as missing).

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/runloop/Clock.h"

class ENTAlarm {
public:
    virtual ~ENTAlarm() = default;

    bool active = false;
    std::int32_t hour = 0;    // 0-23
    std::int32_t minute = 0;  // 0-59
    // Seven characters "0" or "1", one per weekday, Sunday first.
    std::optional<std::string> repeatDays;
    // The item the alarm plays.
    std::shared_ptr<ENTStreamableObject> radioOrPodcastToBePlayed;

    bool isActive() const { return active; }

    // Today (device time zone) at the alarm's hour and minute, second 0,
    // even when that time has passed. Now is the process clock's wall time.
    ZKXDate date(ZKXDate now = platform::Clock::current()->wallNow()) const;
    // "Alarm for date: <date> with repeat [<repeatDays>]", the date as
    // "yyyy-MM-dd HH:mm:ss +0000" in UTC.
    std::string debugDescription(ZKXDate now = platform::Clock::current()->wallNow()) const;

    // The repeat days as a label from seven day names (Sunday first), each
    // cut to its first three characters: runs of three or more consecutive
    // days read "Mon-Fri", other days are listed with ",".
    std::string getRepeatDaysLableWithDaysName(const std::vector<std::string>& daysName) const;

    nlohmann::json toDictionary() const;
    // Missing numbers read 0, a missing flag NO; no item without "playerObject".
    static std::shared_ptr<ENTAlarm> createFromDictionary(const nlohmann::json& dictionary);
};
