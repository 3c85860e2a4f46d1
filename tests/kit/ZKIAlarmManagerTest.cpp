/*
 * Checks which local notifications the alarm manager leaves pending after alarms are registered,
 * snoozed and switched off. The fixture fixes the clock and the time zone, so each ring time can
 * be worked out by hand. Tests call the static operations, then read the pending requests back
 * from the environment's notification centre. The snooze and the alarm have separate identifiers,
 * and much of the checking is about which of them survives each call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ZKIAlarmManager.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/Localization.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using namespace std::chrono_literals;

class ZKIAlarmManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // Monday 2020-01-06 08:00 UTC: the environment's clock starts on Wednesday the 1st at midnight.
    ZKIAlarmManagerTest() { clock().advance(5 * 24h + 8h); }

    // In repeat the last digit stands for Saturday, and an empty text makes a one-shot alarm.
    static std::shared_ptr<ENTAlarm> alarm(int hour, const char* repeat, bool active = true) {
        auto made = std::make_shared<ENTAlarm>();
        made->active = active;
        made->hour = hour;
        made->repeatDays = repeat;
        return made;
    }

    // Seconds until it rings, of every pending notification by identifier.
    std::map<std::string, double> pending() {
        // Times are measured from the test's clock, so an untouched request counts down as the
        // clock advances: a snooze at 600 reads 540 a minute later.
        std::map<std::string, double> requests;
        for (const auto& request : userNotifications().pendingNotificationRequests())
            requests[request.identifier] =
                std::chrono::duration<double>(request.fireDate - clock().wallNow()).count();
        return requests;
    }

    // An alarm's hour is local time; with the zone pinned to UTC, hour 7 is 07:00 on the test's
    // clock wherever the test runs.
    zkxtest::ScopedTimeZone utc_{"UTC"};
};

TEST_F(ZKIAlarmManagerTest, TheSnoozeRingsOnceTenMinutesLaterAndCountsAsTheAlarms) {
    ZKIAlarmManager::snooze();
    clock().advance(120s);
    ZKIAlarmManager::snooze();  // snoozed again: the earlier one gives way

    const auto requests = userNotifications().pendingNotificationRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].identifier, "Start Orbelin - snooze");
    // Counted from the second snooze: 08:02 plus ten minutes is the 08:12 in the body.
    EXPECT_EQ(requests[0].fireDate, clock().wallNow() + 600s);
    EXPECT_FALSE(requests[0].repeats);
    EXPECT_EQ(requests[0].soundName, "alarm1.mp3");
    EXPECT_EQ(requests[0].body, "It's 08:12,  is time to wake up");

    // The match is not a plain prefix test: "- 20" counts as an alarm while "- snoozed" does not.
    for (const auto& [identifier, alarms] :
         std::vector<std::pair<std::string, bool>>{{"Start Orbelin - snooze", true},
                                                   {"Start Orbelin", true},
                                                   {"Start Orbelin - 20", true},
                                                   {"Start Orbelin - snoozed", false},
                                                   {"kZKIRememberNotificationTab_0", false}}) {
        EXPECT_EQ(ZKIAlarmManager::isAlarmNotification({{.request = {.identifier = identifier}}}), alarms)
            << identifier;
    }
}

TEST_F(ZKIAlarmManagerTest, RegisteringAgainKeepsAPendingSnoozeAndSwitchingOffTakesEverythingAway) {
    using Pending = std::map<std::string, double>;
    ZKIAlarmManager::registerAlarm(alarm(7, "0000001"));  // Saturdays, set on a Monday
    ZKIAlarmManager::snooze();
    // From Monday 08:00 to Saturday 07:00 is five days less one hour, 428400 seconds.
    EXPECT_EQ(pending(),
              (Pending{{"Start Orbelin - 5", 5 * 86400 - 3600.0}, {"Start Orbelin - snooze", 600}}));

    // At every change, and when the application ends: the days anew, the snooze as it was.
    clock().advance(60s);
    ZKIAlarmManager::registerAlarm(alarm(7, "0000001"));
    EXPECT_EQ(pending(),
              (Pending{{"Start Orbelin - 5", 5 * 86400 - 3660.0}, {"Start Orbelin - snooze", 540}}));
    // A one-shot alarm does not take the snooze's place either; no alarm at all leaves it too.
    ZKIAlarmManager::registerAlarm(alarm(9, ""));
    // At 08:01 the next 09:00 is 59 minutes away, 3540 seconds. The Saturday request is gone, as
    // registering replaces the earlier alarm.
    EXPECT_EQ(pending(), (Pending{{"Start Orbelin", 3540}, {"Start Orbelin - snooze", 540}}));
    ZKIAlarmManager::registerAlarm(nullptr);
    EXPECT_EQ(pending(), (Pending{{"Start Orbelin - snooze", 540}}));

    ZKIAlarmManager::registerAlarm(alarm(7, "0000001"));
    // An inactive alarm also cancels the snooze, unlike the null alarm above, so the two are not
    // interchangeable.
    ZKIAlarmManager::registerAlarm(alarm(7, "0000001", /*active=*/false));
    EXPECT_TRUE(pending().empty());
}

TEST_F(ZKIAlarmManagerTest, NotificationsSpeakTheUsersLanguage) {
    ui::Localization::ScopedSharedForTesting french(
        std::make_shared<ui::Localization>(ui::Bundle::resourcesDir() / "l10n", "fr"));
    ZKIAlarmManager::registerAlarm(alarm(21, ""));
    const auto requests = userNotifications().pendingNotificationRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "Il est 21:00, c'est l'heure de se réveiller");
    // The body is worded for the time passed in, here the clock's 08:00, and not for the alarm
    // registered at 21:00.
    EXPECT_EQ(ZKIAlarmManager::notificationBody(clock().wallNow()),
              "Il est 08:00, c'est l'heure de se réveiller");
}

}  // namespace
