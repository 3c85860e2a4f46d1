/*
 * Checks the come-back reminders from scheduling to delivery, on a virtual clock and with a
 * notification centre replaced for the length of each test. The fixture's tests schedule, move the
 * clock, run the loop until it is idle and only then read the pending requests, the presenter's
 * record or the captured log. The two plain tests at the end need neither clock nor centre: they
 * cover the matching of identifiers and the reading of the texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "ads/NotificationsManager.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/RecordingNotificationPresenter.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::UserNotificationCenter;
using platform::UserNotificationRequest;

const std::vector<std::string> kTexts = {"Come back", "We miss you", "New stations"};

class NotificationsManagerTest : public platformtest::VirtualTimeTest {
protected:
    std::vector<UserNotificationRequest> pending() const { return center_.pendingNotificationRequests(); }

    // Must stay above center_: members are initialised in the order of declaration, and center_ is
    // a reference taken from this object.
    UserNotificationCenter::ScopedReplacementForTesting replacement_;
    UserNotificationCenter& center_ = replacement_.instance();
};

TEST_F(NotificationsManagerTest,
       TwoSchedulingsADayApartLeaveTheThreeRemindersOfTheSecondAndTheAlarmsRequest) {
    // The alarm's request, pending before the first launch and due after every reminder.
    center_.addNotificationRequest(
        {.identifier = "Start Orbelin - 3", .body = "Alarm", .timeInterval = 30 * 86400.0, .repeats = true});
    // A copy, because pending() returns a temporary vector and a reference into it would dangle.
    // It keeps the fire date as it was before any scheduling.
    const auto alarm = pending().front();

    NotificationsManager::scheduleRememberNotification(kTexts);
    clock_->advance(24h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    NotificationsManager::scheduleRememberNotification(kTexts);

    const auto requests = pending();
    // The alarm and three reminders: the second scheduling takes the place of the first one's
    // three instead of adding to them.
    ASSERT_EQ(requests.size(), 4u);
    // The alarm is due on day 30 and the last reminder on day 22 (1 + 21), yet the alarm comes
    // first, so the indexes here do not follow the due dates.
    EXPECT_EQ(requests[0].identifier, alarm.identifier);
    EXPECT_EQ(requests[0].fireDate, alarm.fireDate) << "the alarm's request is left alone";
    const auto secondLaunch = platform::VirtualClock::kDefaultWallStart + 24h;
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const auto& reminder = requests[1 + index];
        EXPECT_EQ(reminder.identifier, "kZKIRememberNotificationTab_" + std::to_string(index));
        EXPECT_EQ(reminder.timeInterval, (index + 1) * 604800.0);
        EXPECT_EQ(reminder.fireDate, secondLaunch + std::chrono::hours(24 * 7 * (index + 1)));
        EXPECT_FALSE(reminder.repeats);
        EXPECT_EQ(reminder.soundName, "") << "the default sound";
        // Which text a reminder gets is left open; any of the three will do.
        EXPECT_NE(std::find(kTexts.begin(), kTexts.end(), reminder.body), kTexts.end()) << reminder.body;
    }

    // The first reminder comes a week after the second launch, not after the first.
    auto presenter = std::make_shared<zkxtest::RecordingNotificationPresenter>();
    center_.setPresenter(presenter);
    // The clock already stands at day 1, so six more days make day 7, when a reminder left over
    // from the first launch would be due. The second launch's first one is due on day 8.
    clock_->advance(std::chrono::hours(24 * 7) - 24h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(presenter->shown.empty());
    clock_->advance(24h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_TRUE(NotificationsManager::isRememberNotificationIOS10(presenter->shown[0]));
    EXPECT_EQ(presenter->shown[0].request.identifier, "kZKIRememberNotificationTab_0");
}

TEST_F(NotificationsManagerTest, EachOutcomeOfTheCentreIsLoggedARefusalWithItsError) {
    platformtest::CapturedLog log;
    NotificationsManager::scheduleRememberNotification(kTexts);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    // The last of the three: index 2 waits 3 * 604800 = 1814400 seconds, logged with six decimals.
    EXPECT_NE(
        log.text().find("add NotificationRequest succeeded!- kZKIRememberNotificationTab_2 - 1814400.000000"),
        std::string::npos)
        << log.text();

    // The first scheduling left reminders pending, so the empty list below needs both the removal
    // of the old ones and the refusal of the new.
    center_.setAuthorized(false);
    platformtest::CapturedLog refused;
    NotificationsManager::scheduleRememberNotification(kTexts);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(pending().empty()) << "cancelled, and nothing new";
    EXPECT_NE(
        refused.text().find("add NotificationRequest failed!- kZKIRememberNotificationTab_0 - 604800.000000: "
                            "Notifications are not allowed for this application"),
        std::string::npos)
        << refused.text();
}

TEST(NotificationsManager, RecognisesItsOwnIdentifiersAndAlertActionOnly) {
    EXPECT_EQ(NotificationsManager::identifiersForNotification(),
              (std::vector<std::string>{"kZKIRememberNotificationTab", "kZKIRememberNotificationTab_0",
                                        "kZKIRememberNotificationTab_1", "kZKIRememberNotificationTab_2",
                                        "kZKIRememberNotificationTab_3", "kZKIRememberNotificationTab_4"}));
    // The flag is the answer for a delivered request. It follows the list above, not the prefix:
    // "_4" is accepted though only 0 to 2 are scheduled, and "_5" is not.
    const std::pair<const char*, bool> cases[] = {
        {"kZKIRememberNotificationTab_2", true},
        {"kZKIRememberNotificationTab", true},
        {"kZKIRememberNotificationTab_4", true},
        {"kZKIRememberNotificationTab_5", false},
        {"Start Orbelin", false},
        {"Start Orbelin - 2", false},
        {"", false},
    };
    for (const auto& [identifier, reminder] : cases) {
        SCOPED_TRACE(identifier);
        platform::UserNotification delivered{.request = {.identifier = identifier}};
        EXPECT_EQ(NotificationsManager::isRememberNotificationIOS10(delivered), reminder);
        // The alert action must equal the bare identifier, so "kZKIRememberNotificationTab_2" is a
        // reminder by its request but not by this check.
        EXPECT_EQ(NotificationsManager::isRememberNotification({.alertAction = identifier}),
                  std::string(identifier) == "kZKIRememberNotificationTab");
    }
}

TEST(NotificationsManager, TheTextsComeFromTheMainStringTableAMissingOneEmpty) {
    zkxtest::TempDir folder;
    // The temporary stream closes at the end of this statement, so the table is complete on disk
    // before Localization reads it.
    std::ofstream(folder / "en.json") << R"({"remember_notification_message_2": "Tune in again"})";
    // A missing text leaves an empty string in its place, so the list keeps three entries and the
    // second text stays second.
    EXPECT_EQ(NotificationsManager::rememberNotificationTextsIn(ui::Localization(folder.path(), "en")),
              (std::vector<std::string>{"", "Tune in again", ""}));

    // The application's own table has all three.
    const auto& texts = NotificationsManager::rememberNotificationTexts();
    ASSERT_EQ(texts.size(), 3u);
    for (const auto& text : texts) EXPECT_FALSE(text.empty());
    EXPECT_EQ(&texts, &NotificationsManager::rememberNotificationTexts()) << "read once";
}

}  // namespace
