#pragma once
// The alarm clock as the application runs it: what the application delegate, the settings page and
// the alarm editor call. The one alarm, its file "Alarm.Data" and the schedule of its notifications
// are ZKUAlarmManager's (services/ZKUAlarmManager.h); here the notifications tell their time in the
// user's language ("It's %@,  is time to wake up"), and the alarm can be snoozed.
//
// The snooze rings the alarm once more, 10 minutes after the user asked. It is a notification of its
// own, kSnoozeIdentifier, recognised as the alarm's like the others, so that registering the alarm
// again (at every change and when the application ends) keeps it; only switching the alarm off
// takes it away.
//
// Class operations only; main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/entities/ENTAlarm.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "services/ZKUAlarmManager.h"

class ZKIAlarmManager {
public:
    static constexpr const char* kSnoozeIdentifier = "Start Orbelin - snooze";
    // Seconds from the user's request to the snooze's ring.
    static constexpr double kSnoozeInterval = 600;

    ZKIAlarmManager() = delete;

    static std::shared_ptr<ENTAlarm> currentAlarm() { return ZKUAlarmManager::currentAlarm(); }
    // Answers why the alarm file could not be written; none once it is.
    static std::optional<std::string> saveAlarm(const std::shared_ptr<ENTAlarm>& alarm) {
        return ZKUAlarmManager::saveAlarm(alarm);
    }
    // Schedules the alarm's notifications anew; an alarm switched off also loses its snooze.
    static void registerAlarm(const std::shared_ptr<ENTAlarm>& alarm);
    static void createNotificationForDate(ZKXDate date, const std::string& andIdentifier);
    // Removes the scheduled days and the one-shot notification; the snooze stays.
    static void cancelNotifications() { ZKUAlarmManager::cancelNotifications(); }
    // Rings the alarm again kSnoozeInterval from now, replacing an earlier snooze.
    static void snooze();
    // What the alarm's notification at `date` says, in the user's language.
    static std::string notificationBody(ZKXDate date);

    static bool isDefaultDay(const ENTAlarm& alarm) { return ZKUAlarmManager::isDefaultDay(alarm); }
    static std::string identifierToIndex(int index) { return ZKUAlarmManager::identifierToIndex(index); }
    static std::vector<std::string> identifiersForAlarm() { return ZKUAlarmManager::identifiersForAlarm(); }
    // Whether the user answered one of the alarm's notifications, the snooze included.
    static bool isAlarmNotification(const platform::UserNotificationResponse& response);
    static std::string alarmAlertAction() { return ZKUAlarmManager::alarmAlertAction(); }
};
