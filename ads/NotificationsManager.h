#pragma once
// The reminders that bring the user back: three notifications one, two and three weeks ahead. Every
// launch and every return to the foreground cancels the pending reminders and schedules them anew,
// so that they only fire after a week without use. Each carries a text picked at random, on its own,
// from the list of reminder texts.
//
// Identifiers: the base "kZKIRememberNotificationTab" and the base with "_<index>" (the reminders use
// the indexes 0 to 2). Reminders are requests of the user-notification centre with time-interval
// triggers that do not repeat; other pending requests (the alarm's among them) are left alone. This
// system is of the OS 10 class, so there is no scheduling of the legacy local notifications; a
// legacy notification is only recognised (it comes in the launch options) by its alert action, the
// base identifier.
//
// The centre answers each request later on the main queue; the answer is only logged, "add
// NotificationRequest succeeded!- <identifier> - <interval>" or, for a refused one (no permission),
// "add NotificationRequest failed!- <identifier> - <interval>: <error>".
//
// Class operations only. Main thread. Nothing here throws but std::bad_alloc.

#include <string>
#include <vector>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/resources/Localization.h"

class NotificationsManager {
public:
    static constexpr const char* kRememberNotificationIdentifier = "kZKIRememberNotificationTab";
    // A week, in seconds: reminder i (from 0) fires (i + 1) weeks ahead.
    static constexpr double kRememberNotificationInterval = 604800;
    static constexpr int kRememberNotificationCount = 3;

    NotificationsManager() = delete;

    // The texts of "remember_notification_message_1" to "remember_notification_message_3" in the
    // application's main string table, read once for the life of the process.
    static const std::vector<std::string>& rememberNotificationTexts();
    // Those texts in `table`, in order; a missing one is empty.
    static std::vector<std::string> rememberNotificationTextsIn(const ui::Localization& table);

    // Cancels the reminders, then schedules the three anew with texts from `texts` (empty texts when
    // the list is).
    static void scheduleRememberNotification(const std::vector<std::string>& texts);
    // Removes the pending requests whose identifiers are the reminders'.
    static void cancelRememberNotifications();

    // The base, an underscore and `index` in decimal.
    static std::string identifierToIndex(int index);
    // The base, then the base with the indexes 0 to 4.
    static std::vector<std::string> identifiersForNotification();
    // Whether a legacy local notification is a reminder: its alert action is the base identifier.
    static bool isRememberNotification(const ui::LocalNotification& notification);
    // Whether a delivered notification is a reminder: its request has one of the identifiers above.
    static bool isRememberNotificationIOS10(const platform::UserNotification& notification);
};
