/*
 * Puts a localised text and a snooze on top of the shared alarm scheduling. The operations that
 * need a text pass localisedBody down, so scheduled notifications and notificationBody() word the
 * time alike.
 */
#include "kit/ZKIAlarmManager.h"

#include "platform/runloop/Clock.h"
#include "platform/ui/resources/Localization.h"

namespace {

std::string localisedBody(const std::string& time) {
    return ui::L("It's %@,  is time to wake up", {time});
}

}  // namespace

void ZKIAlarmManager::registerAlarm(const std::shared_ptr<ENTAlarm>& alarm) {
    ZKUAlarmManager::registerAlarm(alarm, localisedBody);
    // A null alarm does not count as switched off, so it skips this removal.
    if (alarm && !alarm->isActive())
        platform::UserNotificationCenter::current()->removePendingNotificationRequestsWithIdentifiers(
            {kSnoozeIdentifier});
}

void ZKIAlarmManager::createNotificationForDate(ZKXDate date, const std::string& andIdentifier) {
    ZKUAlarmManager::createNotificationForDate(date, andIdentifier, localisedBody);
}

void ZKIAlarmManager::snooze() {
    const auto now = platform::Clock::current()->wallNow();
    // 600 seconds from now: a snooze asked for at 07:00 rings at 07:10. The cast brings the
    // clock's duration to ZKXDate's own tick.
    createNotificationForDate(
        now + std::chrono::duration_cast<ZKXDate::duration>(platform::Clock::fromSeconds(kSnoozeInterval)),
        kSnoozeIdentifier);
}

std::string ZKIAlarmManager::notificationBody(ZKXDate date) {
    return ZKUAlarmManager::notificationBody(date, localisedBody);
}

bool ZKIAlarmManager::isAlarmNotification(const platform::UserNotificationResponse& response) {
    return ZKUAlarmManager::isAlarmNotification(response) ||
           response.notification.request.identifier == kSnoozeIdentifier;
}
