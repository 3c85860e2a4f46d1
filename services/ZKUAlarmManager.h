#pragma once
// The one alarm of the application: kept in the file "Alarm.Data" of the caches folder (the alarm's
// JSON object, see ENTAlarm) and in memory once read or saved, and woken by user notifications that
// play the sound "alarm1.mp3".
//
// A one-shot alarm (no "1" in its repeat days) gets one notification, "Start Orbelin", today at its
// time or tomorrow when that has passed. A repeating alarm gets one notification per chosen weekday,
// "Start Orbelin - <day>" for its first ring on day 0 to 13 from today (a week later when today's
// time has passed), which then rings every week on that weekday at the alarm's time in the device's
// time zone, daylight-saving changes included (a weekly calendar trigger). Notifications are
// renewed by registering the alarm again (at every change and when the application ends).
//
// A notification's body tells its time as "HH:mm" (platform/text/DateFormatter.h); the application
// hands in the localised sentence around it (BodyText), English by default.
//
// Class operations only. Threads: the main thread, as every caller; the in-memory alarm is handed
// out shared (callers edit it in place) and must only be touched there. Nothing here throws apart
// from std::bad_alloc; a file that cannot be read gives no alarm, one that cannot be written is
// logged and reported to the caller.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/entities/ENTAlarm.h"
#include "platform/notifications/UserNotificationCenter.h"

class ZKUAlarmManager {
public:
    static constexpr const char* kAlarmFileName = "Alarm.Data";
    static constexpr const char* kAlarmSoundName = "alarm1.mp3";
    // The day indices of the alarm's identifiers (identifiersForAlarm), of which a repeating alarm
    // uses the first two weeks.
    static constexpr int kScheduledDays = 21;
    static constexpr int kDaysInAWeek = 7;
    // The shortest trigger interval, in seconds; sooner notifications wait this long.
    static constexpr double kMinimumTriggerInterval = 60;

    ZKUAlarmManager() = delete;

    // The alarm in memory, else the one read from the alarm file (which then stays in memory);
    // nullptr when there is no file or it does not hold a JSON object, in which case the next call
    // reads the file again.
    static std::shared_ptr<ENTAlarm> currentAlarm();
    // Writes the alarm file (atomically; a podcast item is not stored) and makes `alarm` the one in
    // memory, also when the file could not be written. Schedules nothing. A null alarm does nothing.
    // Answers why the file could not be written; none once it is.
    static std::optional<std::string> saveAlarm(const std::shared_ptr<ENTAlarm>& alarm);

    // A notification's body around its time ("07:30").
    using BodyText = std::function<std::string(const std::string& time)>;
    // "It's 07:30,  is time to wake up".
    static std::string englishBody(const std::string& time);
    // The body of a notification at `date`: its time as "HH:mm" in `body`.
    static std::string notificationBody(ZKXDate date, const BodyText& body = englishBody);

    // Cancels the alarm's notifications, then schedules those of an active alarm (see above).
    static void registerAlarm(const std::shared_ptr<ENTAlarm>& alarm, const BodyText& body = englishBody);
    // Schedules one alarm notification at `date` under `andIdentifier`; nothing when `date` is not
    // later than now. Those of the days of a repeating alarm ring at the next time of the date's
    // weekday and time of day, then every week; any other identifier rings once, at least
    // kMinimumTriggerInterval seconds from now.
    static void createNotificationForDate(ZKXDate date, const std::string& andIdentifier,
                                          const BodyText& body = englishBody);
    // Removes the pending notifications whose identifiers are the alarm's; others stay.
    static void cancelNotifications();

    // True for a one-shot alarm: the repeat days are missing or hold no "1".
    static bool isDefaultDay(const ENTAlarm& alarm);
    // "Start Orbelin - <index>".
    static std::string identifierToIndex(int index);
    // "Start Orbelin" and the day identifiers of indices 0 to 20.
    static std::vector<std::string> identifiersForAlarm();
    // Whether the user answered one of the alarm's notifications.
    static bool isAlarmNotification(const platform::UserNotificationResponse& response);
    // Whether a delivered notification is one of the alarm's.
    static bool isAlarmNotificationIOS10(const platform::UserNotification& notification);
    // "Start Orbelin".
    static std::string alarmAlertAction();

    // The alarm file: "Alarm.Data" in platform::Paths::caches().
    static std::filesystem::path alarmFilePath();
    // Drops the alarm in memory, as a new process starts without one.
    static void forgetAlarmForTesting();
};
