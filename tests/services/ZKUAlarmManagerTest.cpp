/*
 * Drives the alarm manager through its whole life: saving an alarm to disk and memory, reading it
 * back, and turning it into pending user notifications that ring once or weekly. The manager is
 * called through static functions and remembers its alarm between calls, so the fixture makes it
 * forget that alarm before and after each fixture test. Time comes from a virtual clock that
 * starts on a Monday at 08:00 UTC, and notifications go to a replacement centre, which lets tests
 * compare exact fire dates. Moving the clock does not deliver anything by itself: the run loop has
 * to be run afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/Paths.h"
#include "services/ZKUAlarmManager.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using platform::UserNotificationCenter;
using platform::UserNotificationRequest;

// Monday 2020-01-06 08:00:00 UTC.
constexpr platform::Clock::WallTime kMonday8am{std::chrono::seconds(1578297600)};

// Fixture with its own home, time zone, clock and notification centre. Weekday results depend on
// all of these, since "today" is the clock's instant seen in the zone in force.
class ZKUAlarmManagerTest : public servicestest::ServicesTest {
protected:
    // The remembered alarm outlives a test object, so an alarm left by an earlier test in the same
    // process would otherwise answer currentAlarm() here.
    ZKUAlarmManagerTest() { ZKUAlarmManager::forgetAlarmForTesting(); }
    // This body runs before the members are destroyed, so completions still queued finish while
    // the virtual clock and the replacement centre are in place.
    ~ZKUAlarmManagerTest() override {
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        ZKUAlarmManager::forgetAlarmForTesting();
    }

    // Reads the fixture's centre. Tests that install another replacement inside a loop must ask
    // that one instead.
    std::vector<UserNotificationRequest> pending() const {
        return notifications_.instance().pendingNotificationRequests();
    }

    // Static so that the captureless lambdas in the case tables can call it. `repeat` holds one
    // digit per weekday starting with Sunday: "0111110" is Monday to Friday and "0000001" is
    // Saturday. Leaving it out makes a one-shot alarm.
    static std::shared_ptr<ENTAlarm> alarm(int hour, int minute,
                                           std::optional<std::string> repeat = std::nullopt,
                                           bool active = true) {
        auto made = std::make_shared<ENTAlarm>();
        made->active = active;
        made->hour = hour;
        made->minute = minute;
        made->repeatDays = std::move(repeat);
        return made;
    }

    // Yields an empty string when the file cannot be opened, so a missing file shows up as a text
    // mismatch.
    static std::string fileText() {
        std::ifstream in(ZKUAlarmManager::alarmFilePath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The folder is created first because an output stream does not create one. The stream is a
    // temporary, closed at the end of the statement, so the text is in the file before the caller
    // reads it.
    static void writeFile(const std::string& text) {
        fs::create_directories(platform::Paths::caches());
        std::ofstream(ZKUAlarmManager::alarmFilePath(), std::ios::binary) << text;
    }

    // Members are built in this order and destroyed in reverse: the clock must exist before
    // useClock_ installs it, and the centre is the first of them to go.
    zkxtest::ScopedTimeZone utc_{"UTC"};
    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>(kMonday8am);
    platform::ScopedClock useClock_{clock_};
    UserNotificationCenter::ScopedReplacementForTesting notifications_;
};

// Builds a new object on each call, so two stations can be compared only by content, as the save
// test does through toDictionary().
std::shared_ptr<ENTRadio> station() {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(42);
    radio->setTitle("Cadena");
    radio->setCountryID(34);
    radio->setGeolocationCodes("ES");
    return radio;
}

// Keeps the order of the requests, which lets tests check the order in which notifications were
// added as well as their names.
std::vector<std::string> identifiersOf(const std::vector<UserNotificationRequest>& requests) {
    std::vector<std::string> names;
    for (const auto& r : requests) names.push_back(r.identifier);
    return names;
}

// Covers both places an alarm lives. While the process remembers it, currentAlarm() returns the
// very object that was saved; after forgetting, it builds an equal one from the file.
TEST_F(ZKUAlarmManagerTest, SavedAlarmIsKeptInMemoryAndReadBackFromACompactFile) {
    auto saved = alarm(7, 30, "0111110");
    saved->radioOrPodcastToBePlayed = station();
    zkxtest::ScopedConsoleCapture console;
    EXPECT_EQ(ZKUAlarmManager::saveAlarm(saved), std::nullopt);
    // A successful save prints one line, the path of the file; a failing one adds a second line
    // with the error.
    EXPECT_EQ(console.lines(), std::vector<std::string>{ZKUAlarmManager::alarmFilePath().string()});
    EXPECT_EQ(ZKUAlarmManager::alarmFilePath(), platform::Paths::caches() / "Alarm.Data");
    EXPECT_EQ(ZKUAlarmManager::currentAlarm(), saved) << "the alarm itself, not a copy";

    const json expected = {{"mHour", 7},
                           {"mMinute", 30},
                           {"mActive", true},
                           {"mRepeat", "0111110"},
                           {"playerObject", station()->toDictionary()}};
    // Compares the raw text, so spaces or line breaks in the file would fail. The JSON library
    // sorts object keys, which makes the order in `expected` irrelevant.
    EXPECT_EQ(fileText(), expected.dump());
    EXPECT_FALSE(fs::exists(ZKUAlarmManager::alarmFilePath().string() + ".tmp"));

    // A new process reads the file once and keeps what it read.
    ZKUAlarmManager::forgetAlarmForTesting();
    auto read = ZKUAlarmManager::currentAlarm();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->toDictionary(), expected);
    // With the file gone, only the remembered object can answer, which proves that the second call
    // does not go back to disk.
    fs::remove(ZKUAlarmManager::alarmFilePath());
    EXPECT_EQ(ZKUAlarmManager::currentAlarm(), read);
}

// A podcast leaves no "playerObject" key at all, and a missing repeat string is written as "". The
// two therefore read back differently from what was saved: no item, and an empty string in place
// of nullopt.
TEST_F(ZKUAlarmManagerTest, PodcastItemAndMissingRepeatDaysAreNotStored) {
    auto saved = alarm(6, 0, std::nullopt, false);
    saved->radioOrPodcastToBePlayed = std::make_shared<ENTPodcast>();
    ZKUAlarmManager::saveAlarm(saved);
    EXPECT_EQ(json::parse(fileText()),
              json({{"mHour", 6}, {"mMinute", 0}, {"mActive", false}, {"mRepeat", ""}}));

    ZKUAlarmManager::forgetAlarmForTesting();
    auto read = ZKUAlarmManager::currentAlarm();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->radioOrPodcastToBePlayed, nullptr);
    EXPECT_EQ(read->repeatDays, "");
    EXPECT_FALSE(read->isActive());
}

// A failed read must not be remembered as "no alarm". The loop never calls
// forgetAlarmForTesting(), so the valid file written at the end is found only if each null answer
// left the next call free to read again.
TEST_F(ZKUAlarmManagerTest, NoAlarmWithoutAReadableObjectAndTheNextCallReadsAgain) {
    // Covers a missing file, an empty one, cut-off JSON, plain text, and valid JSON whose top
    // level is an array or a number and not an object.
    const std::optional<std::string> files[] = {std::nullopt, "", "{\"mHour\": 7", "not json", "[1, 2]", "7"};
    for (const auto& file : files) {
        SCOPED_TRACE(file.value_or("(no file)"));
        // Removing a file that does not exist is no error, so the first pass works on an empty
        // home.
        fs::remove(ZKUAlarmManager::alarmFilePath());
        if (file) writeFile(*file);
        EXPECT_EQ(ZKUAlarmManager::currentAlarm(), nullptr);
    }
    writeFile(R"({"mHour":9,"mMinute":15,"mActive":true,"mRepeat":"1000001"})");
    auto read = ZKUAlarmManager::currentAlarm();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->hour, 9);
    EXPECT_EQ(read->minute, 15);
    EXPECT_TRUE(read->isActive());
    EXPECT_EQ(read->repeatDays, "1000001");
}

// Memory and disk may differ after a failed save: the caller gets the error text, while
// currentAlarm() already returns the new alarm.
TEST_F(ZKUAlarmManagerTest, WriteFailureIsLoggedAndAnsweredAndTheAlarmStillReplacesTheOneInMemory) {
    struct Case {
        const char* name;
        void (*breakIt)();
    };
    // Each entry blocks the write at a different point. A regular file in place of the caches
    // folder leaves nowhere to put the alarm file, and a folder holding "inside" is not empty, so
    // a file cannot replace it.
    const Case cases[] = {
        {"caches folder is a file",
         [] {
             fs::create_directories(platform::Paths::caches().parent_path());
             std::ofstream(platform::Paths::caches()) << "x";
         }},
        {"alarm file is a folder",
         [] { fs::create_directories(ZKUAlarmManager::alarmFilePath() / "inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the obstacle of the previous case, whether it is a file or a folder, before the
        // next one is set up.
        fs::remove_all(platform::Paths::caches());
        c.breakIt();
        // Saved before the console is captured, so its lines are not counted; it puts another
        // alarm in memory for the second save to replace.
        auto earlier = alarm(5, 0);
        ZKUAlarmManager::saveAlarm(earlier);
        auto saved = alarm(6, 45);
        zkxtest::ScopedConsoleCapture console;
        const auto error = ZKUAlarmManager::saveAlarm(saved);

        const std::string path = ZKUAlarmManager::alarmFilePath().string();
        auto lines = console.lines();
        // An assertion, not an expectation, because the two lines are indexed below.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], path);
        ASSERT_TRUE(error) << "never taken as saved";
        EXPECT_FALSE(error->empty()) << "names the OS error";
        EXPECT_EQ(lines[1], "ZKUAlarmManager: cannot write " + path + ": " + *error);
        EXPECT_EQ(ZKUAlarmManager::currentAlarm(), saved);
        // The failed attempt must not leave its temporary file behind either.
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
}

// The interval is the time to the next occurrence of the hour and minute. At 08:00 an alarm for
// 07:00 waits 24 - 1 = 23 hours. At 08:00:30 one for 08:01 is 30 seconds away, but the interval is
// never below 60. An alarm for the current minute gets no notification, not one for tomorrow.
TEST_F(ZKUAlarmManagerTest, OneShotAlarmGetsOneNotificationTodayOrTomorrow) {
    struct Case {
        const char* name;
        std::chrono::seconds clockAhead;  // after Monday 08:00
        int hour, minute;
        std::optional<std::string> repeat;
        std::optional<double> interval;  // none: nothing scheduled
    };
    const Case cases[] = {
        {"passed today: tomorrow", 0s, 7, 0, std::nullopt, 23 * 3600.0},
        {"later today", 0s, 9, 0, std::nullopt, 3600.0},
        {"no day chosen is one-shot", 0s, 9, 0, "0000000", 3600.0},
        {"five minutes ahead", 0s, 8, 5, "", 300.0},
        {"due in 30 s waits 60 s", 30s, 8, 1, std::nullopt, 60.0},
        {"now is never scheduled", 0s, 8, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new centre and clock for each case, so requests of an earlier row are not counted and
        // the start time can differ by `clockAhead`.
        UserNotificationCenter::ScopedReplacementForTesting fresh;
        auto clock = std::make_shared<platform::VirtualClock>(kMonday8am + c.clockAhead);
        platform::ScopedClock useClock(clock);
        auto set = alarm(c.hour, c.minute, c.repeat);
        // Absent, empty and all-zero repeat strings count alike as no chosen day.
        EXPECT_TRUE(ZKUAlarmManager::isDefaultDay(*set));
        ZKUAlarmManager::registerAlarm(set);

        auto requests = fresh.instance().pendingNotificationRequests();
        if (!c.interval) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.identifier, "Start Orbelin");
        EXPECT_EQ(r.timeInterval, *c.interval);
        EXPECT_FALSE(r.repeats);
        EXPECT_EQ(r.soundName, "alarm1.mp3");
        char body[64];
        // Hours and minutes are padded to two digits, as in "08:05". The two spaces after the
        // comma belong to the expected text.
        std::snprintf(body, sizeof body, "It's %02d:%02d,  is time to wake up", c.hour, c.minute);
        EXPECT_EQ(r.body, body);
    }
}

// The number in an identifier counts days from today, not weekdays. From Monday, "1100000" at
// 09:00 gives 0 for Monday and 6 for Sunday. If today is chosen but its time has passed, the index
// becomes 7, yet that request is still made first, because days are walked from today onwards.
TEST_F(ZKUAlarmManagerTest, RepeatingAlarmGetsOneWeeklyNotificationPerChosenWeekday) {
    struct Case {
        const char* name;
        int hour;
        const char* repeat;
        std::vector<int> days;  // the day index of each notification's first ring, in the order made
    };
    const Case cases[] = {
        {"every day", 9, "1111111", {0, 1, 2, 3, 4, 5, 6}},
        {"every day, passed today: today's first rings next week", 7, "1111111", {7, 1, 2, 3, 4, 5, 6}},
        {"weekdays, passed today", 7, "0111110", {7, 1, 2, 3, 4}},
        {"Saturdays from a Monday", 7, "0000001", {5}},
        {"Sundays and Mondays", 9, "1100000", {0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserNotificationCenter::ScopedReplacementForTesting fresh;
        auto set = alarm(c.hour, 0, c.repeat);
        EXPECT_FALSE(ZKUAlarmManager::isDefaultDay(*set));
        ZKUAlarmManager::registerAlarm(set);

        auto requests = fresh.instance().pendingNotificationRequests();
        std::vector<std::string> expected;
        for (int day : c.days) expected.push_back("Start Orbelin - " + std::to_string(day));
        ASSERT_EQ(identifiersOf(requests), expected);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // Day index and hour are turned into an offset from Monday 08:00. Index 7 at 07:00
            // gives 168 + 7 - 8 = 167 hours, which is 07:00 on the following Monday.
            const auto fire = kMonday8am + std::chrono::hours(24 * c.days[i] + c.hour - 8);
            EXPECT_EQ(requests[i].fireDate, fire) << requests[i].identifier;
            // Monday is weekday 2.
            const platform::CalendarTrigger weekly{.weekday = (c.days[i] + 1) % 7 + 1, .hour = c.hour};
            // Weekdays run from 1 for Sunday to 7 for Saturday. Index 5 gives 6 % 7 + 1 = 7, index
            // 6 wraps to 1, and index 7 gives 2 again, the same Monday trigger as index 0.
            EXPECT_EQ(requests[i].calendarTrigger, weekly) << requests[i].identifier;
            EXPECT_TRUE(requests[i].repeats);
            EXPECT_EQ(requests[i].soundName, "alarm1.mp3");
        }
    }
}

TEST_F(ZKUAlarmManagerTest, ARepeatingAlarmRingsAgainAWeekLaterOnItsWeekday) {
    // Set on a Monday for Saturdays at 07:00: not five days after the first ring, on a Thursday.
    ZKUAlarmManager::registerAlarm(alarm(7, 0, "0000001"));
    // Five days less one hour after Monday 08:00, hence Saturday 07:00.
    const auto saturday7am = kMonday8am + std::chrono::hours(5 * 24 - 1);
    ASSERT_EQ(identifiersOf(pending()), std::vector<std::string>{"Start Orbelin - 5"});
    EXPECT_EQ(pending()[0].fireDate, saturday7am);
    // Each pass jumps exactly to the pending fire date and lets the loop deliver. One more
    // notification is then delivered, while the same request stays pending with a date seven days
    // on.
    for (int week = 1; week <= 2; ++week) {
        clock_->advance(
            std::chrono::duration_cast<platform::Clock::Duration>(pending()[0].fireDate - clock_->wallNow()));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        ASSERT_EQ(notifications_.instance().deliveredNotifications().size(), static_cast<std::size_t>(week));
        ASSERT_EQ(pending().size(), 1u);
        EXPECT_EQ(pending()[0].fireDate, saturday7am + std::chrono::hours(24 * 7 * week));
    }
}

// Fire dates must follow local wall time, so the gap between two rings is 23 hours across the
// change and 24 elsewhere. Adding fixed days to the first date would make the alarm ring an hour
// late from Sunday on.
TEST_F(ZKUAlarmManagerTest, DaysKeepTheAlarmTimeAcrossADaylightSavingChange) {
    // Central European time; summer time starts on Sunday 2020-03-29 at 02:00.
    zkxtest::ScopedTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // Friday 2020-03-27 08:00 local (07:00 UTC).
    const platform::Clock::WallTime friday8am{std::chrono::seconds(1585292400)};
    // Replaces the fixture's clock for this test only; pending() still reads the fixture's centre.
    auto clock = std::make_shared<platform::VirtualClock>(friday8am);
    platform::ScopedClock useClock(clock);

    ZKUAlarmManager::registerAlarm(alarm(7, 0, "1111111"));
    // An unknown identifier is recorded as a failure and answered with the epoch, so the
    // comparison fails and the test goes on.
    const auto fireDateOf = [this](const std::string& identifier) {
        for (const auto& r : pending())
            if (r.identifier == identifier) return r.fireDate;
        ADD_FAILURE() << "no " << identifier;
        return platform::Clock::WallTime{};
    };
    ASSERT_EQ(pending().size(), 7u);
    EXPECT_EQ(fireDateOf("Start Orbelin - 1"), friday8am + 23h);              // Saturday 07:00 CET
    EXPECT_EQ(fireDateOf("Start Orbelin - 2"), friday8am + 23h + 23h);        // Sunday 07:00 CEST
    EXPECT_EQ(fireDateOf("Start Orbelin - 3"), friday8am + 23h + 23h + 24h);  // Monday
    // One hour less because 07:00 is earlier than 08:00, and another because the week loses an
    // hour to the change.
    EXPECT_EQ(fireDateOf("Start Orbelin - 7"), friday8am + 7 * 24h - 2h);     // next Friday 07:00 CEST
    for (const auto& r : pending()) EXPECT_EQ(r.body, "It's 07:00,  is time to wake up") << r.identifier;

    // Saturday's rings at 07:00, and its next ring is the next Saturday at 07:00 summer time.
    clock->advance(23h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    // Saturday to Saturday contains the lost hour too, so the weekly step is 167 hours this time.
    EXPECT_EQ(fireDateOf("Start Orbelin - 1"), friday8am + 23h + 7 * 24h - 1h);

    // A one-shot alarm set on Saturday morning for 07:00 rings on Sunday at 07:00 summer time.
    clock->advance(1h);
    // It is now Saturday 08:00. Registering drops the seven weekly requests, and Sunday 07:00 is
    // 23 - 1 = 22 hours away.
    ZKUAlarmManager::registerAlarm(alarm(7, 0));
    ASSERT_EQ(identifiersOf(pending()), std::vector<std::string>{"Start Orbelin"});
    EXPECT_EQ(pending()[0].timeInterval, 22 * 3600.0);

    // Sundays at 02:30, a time the night summer time starts skips: the first ring comes when the
    // clock has moved on, the next ones at 02:30 again.
    ZKUAlarmManager::registerAlarm(alarm(2, 30, "1000000"));
    ASSERT_EQ(identifiersOf(pending()), std::vector<std::string>{"Start Orbelin - 1"});
    EXPECT_EQ(pending()[0].calendarTrigger,
              (platform::CalendarTrigger{.weekday = 1, .hour = 2, .minute = 30}));
    // The exact first date is left open; the test only moves to whatever date was chosen and
    // checks the one that follows.
    clock->advance(
        std::chrono::duration_cast<platform::Clock::Duration>(pending()[0].fireDate - clock->wallNow()));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(pending().size(), 1u);
    // Sunday 5 April, 02:30 summer time.
    EXPECT_EQ(pending()[0].fireDate, platform::Clock::WallTime(std::chrono::seconds(1586046600)));
}

// The centre is shared with other features, so the manager may remove requests only by its own
// identifiers. The reminder added first has to survive every step.
TEST_F(ZKUAlarmManagerTest, RegisteringCancelsOnlyTheAlarmsNotifications) {
    notifications_.instance().addNotificationRequest(
        {.identifier = "kZKIRememberNotificationTab_0", .body = "Come back", .timeInterval = 604800});
    ZKUAlarmManager::registerAlarm(alarm(7, 0, "0000001"));
    // Puts the plain identifier next to a numbered one, so the next registration has both kinds to
    // replace.
    ZKUAlarmManager::createNotificationForDate(kMonday8am + 600s, ZKUAlarmManager::alarmAlertAction());
    ASSERT_EQ(identifiersOf(pending()), (std::vector<std::string>{"kZKIRememberNotificationTab_0",
                                                                  "Start Orbelin - 5", "Start Orbelin"}));

    // Registering again replaces the alarm's notifications.
    ZKUAlarmManager::registerAlarm(alarm(9, 0));
    EXPECT_EQ(identifiersOf(pending()),
              (std::vector<std::string>{"kZKIRememberNotificationTab_0", "Start Orbelin"}));

    // Switched off, absent, or cancelled: nothing of the alarm's stays.
    struct Case {
        const char* name;
        void (*act)();
    };
    const Case cases[] = {
        {"inactive", [] { ZKUAlarmManager::registerAlarm(alarm(7, 0, "1111111", /*active=*/false)); }},
        {"absent", [] { ZKUAlarmManager::registerAlarm(nullptr); }},
        {"cancelled", [] { ZKUAlarmManager::cancelNotifications(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Schedules seven weekly requests again before each case, giving every action something to
        // remove.
        ZKUAlarmManager::registerAlarm(alarm(7, 0, "1111111"));
        c.act();
        EXPECT_EQ(identifiersOf(pending()), std::vector<std::string>{"kZKIRememberNotificationTab_0"});
    }
}

// The sentence function passed to registerAlarm receives the time already formatted, here "21:05";
// without one the English sentence is used. Whether a request repeats follows from its identifier:
// "- 3" repeats, whereas "- later" shares the prefix but has no day number.
TEST_F(ZKUAlarmManagerTest, TheBodyTellsTheTimeInTheCallersSentenceAndOnlyDaysRepeat) {
    ZKUAlarmManager::registerAlarm(alarm(21, 5), [](const std::string& time) { return "Debout ! " + time; });
    ZKUAlarmManager::createNotificationForDate(kMonday8am + 600s, "Start Orbelin - 3");
    ZKUAlarmManager::createNotificationForDate(kMonday8am + 900s, "Start Orbelin - later");
    const auto requests = pending();
    ASSERT_EQ(identifiersOf(requests),
              (std::vector<std::string>{"Start Orbelin", "Start Orbelin - 3", "Start Orbelin - later"}));
    EXPECT_EQ(requests[0].body, "Debout ! 21:05");
    EXPECT_EQ(requests[1].body, "It's 08:10,  is time to wake up");
    EXPECT_EQ(requests[2].body, "It's 08:15,  is time to wake up");
    EXPECT_FALSE(requests[0].repeats);
    EXPECT_TRUE(requests[1].repeats);
    EXPECT_FALSE(requests[2].repeats);
}

// Adding a request returns before its completion is called, so the log line appears only once the
// run loop has turned.
TEST_F(ZKUAlarmManagerTest, CompletionLogsTheAddedRequest) {
    zkxtest::ScopedConsoleCapture console;
    ZKUAlarmManager::createNotificationForDate(kMonday8am + 600s, "Start Orbelin - 3");
    EXPECT_TRUE(console.lines().empty()) << "the completion runs later on the main queue";
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"add NotificationRequest succeeded!"});
}

// Needs no fixture, as only identifiers are compared. There are 22 of them: the plain one and the
// indexes 0 to 20.
TEST(ZKUAlarmManager, RecognisesTheAlarmsNotificationsByIdentifier) {
    EXPECT_EQ(ZKUAlarmManager::alarmAlertAction(), "Start Orbelin");
    EXPECT_EQ(ZKUAlarmManager::identifierToIndex(7), "Start Orbelin - 7");
    auto identifiers = ZKUAlarmManager::identifiersForAlarm();
    ASSERT_EQ(identifiers.size(), 22u);
    EXPECT_EQ(identifiers.front(), "Start Orbelin");
    EXPECT_EQ(identifiers[1], "Start Orbelin - 0");
    EXPECT_EQ(identifiers.back(), "Start Orbelin - 20");

    // The match is on the whole identifier, so index 21, a missing space and lower case are all
    // refused.
    const std::pair<const char*, bool> cases[] = {
        {"Start Orbelin", true},
        {"Start Orbelin - 0", true},
        {"Start Orbelin - 20", true},
        {"Start Orbelin - 21", false},
        {"Start Orbelin -0", false},
        {"start orbelin", false},
        {"kZKIRememberNotificationTab_0", false},
        {"", false},
    };
    for (const auto& [identifier, expected] : cases) {
        // The same notification is tried directly and wrapped as the `notification` member of the
        // other function's argument; both must agree.
        platform::UserNotification delivered{.request = {.identifier = identifier}};
        EXPECT_EQ(ZKUAlarmManager::isAlarmNotificationIOS10(delivered), expected) << identifier;
        EXPECT_EQ(ZKUAlarmManager::isAlarmNotification({.notification = delivered}), expected) << identifier;
    }
}

}  // namespace
