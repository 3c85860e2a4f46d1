/*
 * Exercises the notification centre from request to response on virtual time. A request is
 * checked, given a fire date and held as pending; once the clock reaches that date and the main
 * loop runs, it is offered to the delegate, shown by the presenter and listed as delivered until
 * it is opened. Completions and responses are posted, so tests run the loop before looking at
 * them. One fixture uses a replacement centre; the other builds centres on a file, where a second
 * centre stands for a restart of the application.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/AtomicFile.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/RecordingNotificationDelegate.h"
#include "tests/support/RecordingNotificationPresenter.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::Error;
using platform::UserNotification;
using platform::UserNotificationCenter;
using platform::UserNotificationRequest;
using RecordingPresenter = zkxtest::RecordingNotificationPresenter;
using ResponseDelegate = zkxtest::RecordingNotificationDelegate;

// Gives each test a centre of its own, so requests do not carry over. center_ refers into
// replacement_ and must stay declared after it, as members are initialised in that order.
class UserNotificationCenterTest : public platformtest::VirtualTimeTest {
protected:
    UserNotificationCenter::ScopedReplacementForTesting replacement_;
    UserNotificationCenter& center_ = replacement_.instance();
};

// interval is in seconds and may have a fraction. The body is a fixed text, which lets tests check
// that content reaches the presenter or the delegate.
UserNotificationRequest request(std::string identifier, double interval, bool repeats = false) {
    return {
        .identifier = std::move(identifier), .body = "body", .timeInterval = interval, .repeats = repeats};
}

std::vector<std::string> identifiers(const std::vector<UserNotificationRequest>& requests) {
    std::vector<std::string> names;
    for (const auto& r : requests) names.push_back(r.identifier);
    return names;
}

TEST_F(UserNotificationCenterTest, AddStampsTheFireDateAndCompletesLaterOnTheMainQueue) {
    // The outer optional tells whether the completion ran, the inner one holds its error; a single
    // optional could not tell success from no answer yet.
    std::optional<std::optional<Error>> answer;
    std::thread::id completedOn;
    center_.addNotificationRequest(request("a", 90.5), [&](std::optional<Error> error) {
        answer = error;
        completedOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(answer) << "the completion is posted, not run inline";
    // The clock moves between the two calls to show that a fire date counts from the time of
    // adding: a is due at 0 + 90.5 = 90.5 s, b at 10 + 60 = 70 s. The list keeps the order of
    // adding, although b is due first.
    clock_->advance(std::chrono::seconds(10));
    center_.addNotificationRequest(request("b", 60, /*repeats=*/true));

    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
    // The test thread runs the main loop, so its own id is the one expected.
    EXPECT_EQ(completedOn, std::this_thread::get_id());

    auto pending = center_.pendingNotificationRequests();
    ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"a", "b"}));
    const auto start = platform::VirtualClock::kDefaultWallStart;
    EXPECT_EQ(pending[0].fireDate, start + std::chrono::milliseconds(90500));
    EXPECT_EQ(pending[0].body, "body");
    EXPECT_FALSE(pending[0].repeats);
    EXPECT_EQ(pending[1].fireDate, start + std::chrono::seconds(70));
    EXPECT_TRUE(pending[1].repeats);
}

TEST_F(UserNotificationCenterTest, SameIdentifierReplacesThePendingRequest) {
    center_.addNotificationRequest(request("a", 100));
    center_.addNotificationRequest(request("b", 100));
    // Replacing takes the old entry out and appends the new one, hence the order b, a below; an
    // update in place would give a, b.
    center_.addNotificationRequest(request("a", 300));
    auto pending = center_.pendingNotificationRequests();
    ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(pending[1].timeInterval, 300);
}

TEST_F(UserNotificationCenterTest, RefusesTriggersThePhoneRefuses) {
    struct Case {
        double interval;
        bool repeats;
        bool accepted;
    };
    // A one-shot interval must be above zero and a repeating one at least 60 seconds, so 59 is
    // refused and 60 taken. A refusal reaches the caller as the completion's error and leaves
    // nothing pending.
    const Case cases[] = {
        {0, false, false}, {-5, false, false}, {1, false, true}, {59, true, false}, {60, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << (c.repeats ? " repeating" : ""));
        // Each row needs a new centre: the request accepted in the third row would otherwise still
        // be pending in the fourth, which expects none.
        UserNotificationCenter::ScopedReplacementForTesting fresh;
        std::optional<std::optional<Error>> answer;
        fresh.instance().addNotificationRequest(request("a", c.interval, c.repeats),
                                                [&](std::optional<Error> error) { answer = error; });
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        ASSERT_TRUE(answer);
        EXPECT_EQ(!answer->has_value(), c.accepted);
        if (answer->has_value()) {
            EXPECT_EQ((*answer)->domain, UserNotificationCenter::kErrorDomain);
        }
        EXPECT_EQ(fresh.instance().pendingNotificationRequests().size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(UserNotificationCenterTest, RefusesCalendarTriggersOutOfRange) {
    using platform::CalendarTrigger;
    // The accepted rows sit on both ends of the ranges: weekday 1 to 7, hour 0 to 23, minute 0 to
    // 59. Each refused row breaks just one of them, so a wrong result points to one check.
    const std::pair<CalendarTrigger, bool> cases[] = {
        {{.weekday = 1, .hour = 0, .minute = 0}, true},   {{.weekday = 7, .hour = 23, .minute = 59}, true},
        {{.weekday = 0, .hour = 7, .minute = 0}, false},  {{.weekday = 8, .hour = 7, .minute = 0}, false},
        {{.weekday = 2, .hour = 24, .minute = 0}, false}, {{.weekday = 2, .hour = 7, .minute = 60}, false},
        {{.weekday = 2, .hour = -1, .minute = 0}, false},
    };
    for (const auto& [trigger, accepted] : cases) {
        SCOPED_TRACE(testing::Message() << trigger.weekday << " " << trigger.hour << ":" << trigger.minute);
        UserNotificationCenter::ScopedReplacementForTesting fresh;
        std::optional<std::optional<Error>> answer;
        fresh.instance().addNotificationRequest(
            {.identifier = "a", .calendarTrigger = trigger, .repeats = true},
            [&](std::optional<Error> error) { answer = error; });
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        ASSERT_TRUE(answer);
        EXPECT_EQ(!answer->has_value(), accepted);
        EXPECT_EQ(fresh.instance().pendingNotificationRequests().size(), accepted ? 1u : 0u);
    }
}

TEST_F(UserNotificationCenterTest, RequestsAreRefusedWithTheirErrorWhileNotificationsAreNotAllowed) {
    std::optional<bool> granted;
    // The answer is settled when asked and only its delivery waits: authorization is withdrawn on
    // the next line, before the loop runs, yet this completion still reports true.
    center_.requestAuthorizationWithOptions(7, [&](bool answer, std::optional<Error>) { granted = answer; });
    center_.setAuthorized(false);
    std::optional<std::optional<Error>> answer;
    center_.addNotificationRequest(request("a", 100), [&](std::optional<Error> error) { answer = error; });
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(granted, true) << "granted when it was asked";
    EXPECT_EQ(center_.requestedAuthorizationOptions(), 7u);
    // Checks both layers, that the completion ran and that it brought an error, before the error
    // is dereferenced.
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->domain, UserNotificationCenter::kErrorDomain);
    EXPECT_EQ((*answer)->code, UserNotificationCenter::kNotificationsNotAllowed);
    EXPECT_EQ((*answer)->localizedDescription(), "Notifications are not allowed for this application");
    EXPECT_TRUE(center_.pendingNotificationRequests().empty());

    // granted still holds true from the first answer, so reading false below also proves that this
    // second completion ran.
    center_.requestAuthorizationWithOptions(4, [&](bool answer, std::optional<Error>) { granted = answer; });
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(granted, false);
}

TEST_F(UserNotificationCenterTest, DueRequestsAreDeliveredOnTheClockAndARepeatingOneStaysPending) {
    auto presenter = std::make_shared<RecordingPresenter>();
    center_.setPresenter(presenter);
    center_.addNotificationRequest(request("once", 90));
    center_.addNotificationRequest(request("hourly", 3600, /*repeats=*/true));
    const auto start = platform::VirtualClock::kDefaultWallStart;

    // The first request is due at 90 s: the clock stops at 89 s to catch an early delivery, then
    // moves the last second.
    clock_->advance(89s);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(presenter->shown.empty()) << "nothing before its time";

    clock_->advance(1s);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].request.identifier, "once");
    EXPECT_EQ(presenter->shown[0].request.body, "body");
    EXPECT_EQ(presenter->shown[0].date, start + 90s);
    EXPECT_EQ(identifiers(center_.pendingNotificationRequests()), (std::vector<std::string>{"hourly"}));

    // Two periods in one step: one delivery, and the next firing on the original schedule.
    clock_->advance(2h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_EQ(presenter->shown[1].request.identifier, "hourly");
    auto pending = center_.pendingNotificationRequests();
    ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"hourly"}));
    // The clock stands at 90 + 7200 = 7290 s, past the firings at 3600 and 7200 s. The next one is
    // at 10800 s, three hours from the start; counting an hour from the delivery would give 10890
    // s.
    EXPECT_EQ(pending[0].fireDate, start + 3h);
    std::vector<std::string> delivered;
    for (const auto& notification : center_.deliveredNotifications())
        delivered.push_back(notification.request.identifier);
    EXPECT_EQ(delivered, (std::vector<std::string>{"once", "hourly"}));

    // A removed request never comes.
    center_.removePendingNotificationRequestsWithIdentifiers({"hourly"});
    // This takes the clock to 14490 s, beyond the 10800 s at which the hourly request would have
    // fired.
    clock_->advance(2h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(presenter->shown.size(), 2u);
}

TEST_F(UserNotificationCenterTest, OpeningADeliveredNotificationAnswersTheDelegateOnTheMainQueue) {
    auto delegate = std::make_shared<ResponseDelegate>();
    center_.setDelegate(delegate);
    center_.addNotificationRequest(request("a", 60));
    EXPECT_FALSE(center_.openDeliveredNotification("a")) << "not delivered yet";
    clock_->advance(60s);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());

    // Opened from another thread to show that the response still arrives on the main queue. join()
    // makes sure the call is over before the delegate is inspected.
    std::thread([&] { EXPECT_TRUE(center_.openDeliveredNotification("a")); }).join();
    EXPECT_TRUE(delegate->responses.empty()) << "the answer is posted";
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_EQ(delegate->responses[0].notification.request.identifier, "a");
    EXPECT_EQ(delegate->responses[0].notification.request.body, "body");
    EXPECT_TRUE(delegate->onMainQueue);
    // Opening uses up the delivered notification, so a second attempt with the same identifier
    // finds nothing and returns false.
    EXPECT_TRUE(center_.deliveredNotifications().empty());
    EXPECT_FALSE(center_.openDeliveredNotification("a")) << "answered once";
}

TEST_F(UserNotificationCenterTest, ADelegateThatPresentsDecidesWhichDueNotificationsAreShown) {
    // Keeps "handled" to itself and shows the rest; answers "late" from another thread.
    struct PresentingDelegate : ResponseDelegate {
        // Other selectors go on to the base class, so this override does not hide what the base
        // already responds to.
        bool respondsToSelector(std::string_view selector) const override {
            return selector == kWillPresentSelector || ResponseDelegate::respondsToSelector(selector);
        }
        // The decision goes back through completion, not as a return value: 0 keeps the
        // notification from being shown, while the presentation options let it through.
        void willPresentNotification(const UserNotification& notification,
                                     std::function<void(unsigned)> completion) override {
            asked.push_back(notification.request.identifier);
            // Folded with && so that one call off the main queue leaves the flag false for good.
            allOnMainQueue = allOnMainQueue && platform::Queue::main().isCurrent();
            if (notification.request.identifier == "late") {
                // Calls the completion off the main queue, which the centre has to accept. join()
                // ends the thread before this method returns.
                std::thread([completion] { completion(PresentationAlert); }).join();
            } else {
                completion(
                    notification.request.identifier == "handled" ? 0 : PresentationAlert | PresentationSound);
            }
        }
        std::vector<std::string> asked;
        bool allOnMainQueue = true;
    };
    auto delegate = std::make_shared<PresentingDelegate>();
    auto presenter = std::make_shared<RecordingPresenter>();
    center_.setDelegate(delegate);
    center_.setPresenter(presenter);
    for (const char* identifier : {"handled", "shown", "late"})
        center_.addNotificationRequest(request(identifier, 60));
    clock_->advance(60s);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());

    // The three are due at the same moment and are asked about in the order they were added.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"handled", "shown", "late"}));
    EXPECT_TRUE(delegate->allOnMainQueue);
    std::vector<std::string> shown;
    for (const auto& notification : presenter->shown) shown.push_back(notification.request.identifier);
    EXPECT_EQ(shown, (std::vector<std::string>{"shown", "late"}));
    std::vector<std::string> delivered;
    for (const auto& notification : center_.deliveredNotifications())
        delivered.push_back(notification.request.identifier);
    // What the delegate kept back is not listed as delivered either, so it cannot be opened later.
    // It does not return to the pending list, since its time has passed.
    EXPECT_EQ(delivered, shown);
    EXPECT_FALSE(center_.openDeliveredNotification("handled")) << "nothing left to answer";
    EXPECT_TRUE(center_.pendingNotificationRequests().empty());
}

TEST_F(UserNotificationCenterTest, AResponseHandledWithoutItsCompletionIsCaught) {
    auto delegate = std::make_shared<ResponseDelegate>();
    // Makes the delegate take the response without calling its completion, which the centre has to
    // notice.
    delegate->callsCompletion = false;
    center_.setDelegate(delegate);
    center_.addNotificationRequest(request("a", 60));
    clock_->advance(60s);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
#ifdef NDEBUG
    // With NDEBUG the lapse is logged and the process goes on; capture starts before the opening
    // so that the message is not missed. Without NDEBUG the same lapse ends the process, which
    // takes a death test to observe.
    platformtest::CapturedLog log;
    ASSERT_TRUE(center_.openDeliveredNotification("a"));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_NE(log.text().find("the response to \"a\" was handled without calling its completion"),
              std::string::npos)
        << log.text();
#else
    // The threadsafe style runs the test anew in a child process up to the death statement,
    // instead of going on from a bare fork, which matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Opening only posts the response, so the loop has to run inside the statement too, or the
    // child would not reach the check.
    EXPECT_DEATH(
        {
            center_.openDeliveredNotification("a");
            platform::RunLoop::runUntilIdle();
        },
        "must call its completion");
#endif
}

// A centre that keeps its requests in a file, as the running application's does.
class StoredUserNotificationCenterTest : public platformtest::VirtualTimeTest {
protected:
    // Each call builds a centre on the same file, so a later call stands for the next launch.
    // Moving the clock between two calls simulates time with the application closed.
    std::shared_ptr<UserNotificationCenter> start() { return UserNotificationCenter::withStoreFile(file_); }

    // Masks off the file type and keeps the permission bits. A fatal ASSERT_EQ cannot be used in a
    // function that returns a value; if stat fails, the zeroed info makes the result 0.
    static mode_t modeOf(const std::filesystem::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        return info.st_mode & 0777;
    }

    zkxtest::TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    const std::filesystem::path file_ = dir_ / "PendingNotifications.json";
};

TEST_F(StoredUserNotificationCenterTest, PendingRequestsOutliveTheProcessInAFileForTheUserAlone) {
    {
        // This centre lives only in the block, so what the restarted one knows has to come from
        // the file.
        auto center = start();
        center->addNotificationRequest({.identifier = "reminder",
                                        .body = "Come back \"soon\"",
                                        .soundName = "alarm1.mp3",
                                        .timeInterval = 604800});
        center->addNotificationRequest(request("daily", 86400, /*repeats=*/true));
        center->addNotificationRequest(request("gone", 100));
        // Added and removed before the restart: its absence afterwards shows that removals reach
        // the file as well as additions.
        center->removePendingNotificationRequestsWithIdentifiers({"gone"});
    }
    EXPECT_EQ(modeOf(file_), 0600u);
    clock_->advance(1h);

    auto restarted = start();
    const auto pending = restarted->pendingNotificationRequests();
    ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"reminder", "daily"}));
    const auto origin = platform::VirtualClock::kDefaultWallStart;
    EXPECT_EQ(pending[0].body, "Come back \"soon\"");
    EXPECT_EQ(pending[0].soundName, "alarm1.mp3");
    EXPECT_EQ(pending[0].timeInterval, 604800);
    EXPECT_FALSE(pending[0].repeats);
    // The interval of 604800 s is 7 * 24 h, still counted from the moment of adding although the
    // restart came an hour later. A restart must not put a reminder off.
    EXPECT_EQ(pending[0].fireDate, origin + std::chrono::hours(7 * 24));
    EXPECT_TRUE(pending[1].repeats);
    EXPECT_EQ(pending[1].fireDate, origin + 24h);

    // The restarted centre delivers them at their time.
    auto presenter = std::make_shared<RecordingPresenter>();
    restarted->setPresenter(presenter);
    // 1 h + 23 h = 24 h, exactly when the daily request is due; the reminder still has six days to
    // go.
    clock_->advance(23h);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].request.identifier, "daily");
}

TEST_F(StoredUserNotificationCenterTest, AWeeklyCalendarTriggerKeepsItsWeekdayAndTimeAcrossDaylightSaving) {
    // Central European time: summer time starts on Sunday 2020-03-29, ends on Sunday 2020-10-25.
    zkxtest::ScopedTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto at = [](std::int64_t unixSeconds) {
        return platform::Clock::WallTime(std::chrono::seconds(unixSeconds));
    };
    // Wednesday 2020-03-18 12:00 local.
    auto clock = std::make_shared<platform::VirtualClock>(at(1584529200));
    // Takes the place of the fixture's clock and has to be in force before start(), so that the
    // centre sees this date. From here on clock, not clock_, moves the time.
    platform::ScopedClock useClock(clock);
    // Gives no value when the identifier is not pending, which is how the test sees that a
    // one-shot request has gone.
    const auto fireDateOf = [](const UserNotificationCenter& c, const std::string& identifier) {
        for (const auto& pending : c.pendingNotificationRequests())
            if (pending.identifier == identifier) return std::optional(pending.fireDate);
        return std::optional<platform::Clock::WallTime>();
    };
    auto presenter = std::make_shared<RecordingPresenter>();
    auto center = start();
    center->setPresenter(presenter);
    center->addNotificationRequest(
        {.identifier = "once", .calendarTrigger = {{.weekday = 5, .hour = 12, .minute = 30}}});
    center->addNotificationRequest({.identifier = "sunday",
                                    .calendarTrigger = {{.weekday = 1, .hour = 7, .minute = 0}},
                                    .repeats = true});
    // Weekdays count from Sunday as 1, so 5 is Thursday. Wednesday 12:00 to Thursday 12:30 is 24.5
    // h: 1584529200 + 88200 = 1584617400.
    EXPECT_EQ(fireDateOf(*center, "once"), at(1584617400));  // Thursday 12:30
    // Sunday 07:00 winter time, then summer time a week later: 6 days 23 hours apart.
    const auto expected = {at(1584856800), at(1585458000), at(1586062800)};
    // The gaps are 601200 s, or 167 h, over the change to summer time, then 604800 s, a plain
    // week. Adding seven fixed days to the first ring would give 08:00 local time after the
    // change.
    for (const auto when : expected) {
        EXPECT_EQ(fireDateOf(*center, "sunday"), when);
        // Moves exactly to the expected ring; the cast turns the wall-clock difference into the
        // unit the clock advances in.
        clock->advance(std::chrono::duration_cast<platform::Clock::Duration>(when - clock->wallNow()));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        ASSERT_FALSE(presenter->shown.empty());
        // The first step also passes Thursday's one-shot request, so the last entry shown is
        // looked at and not the only one.
        EXPECT_EQ(presenter->shown.back().request.identifier, "sunday");
        EXPECT_EQ(presenter->shown.back().date, when);
    }
    EXPECT_EQ(fireDateOf(*center, "once"), std::nullopt) << "it rang once and went";

    // The trigger outlives the process, and moves back to winter time in October: started an hour
    // before a Sunday's ring, the centre rings then, and next at 07:00 winter time, 7 days 1 hour on.
    center.reset();
    clock->advance(std::chrono::hours(24 * 7 * 28 - 1));
    auto restarted = start();
    ASSERT_EQ(identifiers(restarted->pendingNotificationRequests()), std::vector<std::string>{"sunday"});
    EXPECT_EQ(restarted->pendingNotificationRequests()[0].calendarTrigger,
              (platform::CalendarTrigger{.weekday = 1, .hour = 7, .minute = 0}));
    // The clock stands at 1586062800 + 4703 h = 1602993600, and the ring follows 3600 s later. The
    // Sundays that passed while no centre was running are skipped.
    EXPECT_EQ(fireDateOf(*restarted, "sunday"), at(1602997200));
    clock->advance(std::chrono::hours(24 * 7));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    // 1602997200 + 169 h = 1603605600. A fixed week would give 1603602000, which is 06:00 local
    // time once the clocks have gone back.
    EXPECT_EQ(fireDateOf(*restarted, "sunday"), at(1603605600));
}

TEST_F(StoredUserNotificationCenterTest, RequestsDueWhileTheApplicationWasClosedAreDroppedAndLogged) {
    {
        auto center = start();
        center->addNotificationRequest(request("soon", 100));
        center->addNotificationRequest(request("hourly", 3600, /*repeats=*/true));
        center->addNotificationRequest(request("later", 86400));
    }
    // This is 9000 s: the first request (100 s) has passed, the hourly one has missed 3600 and
    // 7200 s and is next due at 10800 s, and the last (86400 s) is still ahead.
    clock_->advance(2h + 30min);
    platformtest::CapturedLog log;
    auto presenter = std::make_shared<RecordingPresenter>();
    {
        auto restarted = start();
        // Set before the loop runs, so that a late delivery of a missed request would be recorded.
        restarted->setPresenter(presenter);
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        const auto pending = restarted->pendingNotificationRequests();
        ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"hourly", "later"}));
        EXPECT_EQ(pending[0].fireDate, platform::VirtualClock::kDefaultWallStart + 3h);
    }
    EXPECT_TRUE(presenter->shown.empty()) << "nothing is shown for what was missed";
    EXPECT_NE(log.text().find("\"soon\" came due while the application was closed: dropped"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("\"hourly\" came due while the application was closed: its missed firings are "
                              "dropped"),
              std::string::npos)
        << log.text();

    // The file was rewritten: the next start drops nothing more.
    platformtest::CapturedLog again;
    EXPECT_EQ(identifiers(start()->pendingNotificationRequests()),
              (std::vector<std::string>{"hourly", "later"}));
    EXPECT_EQ(again.text().find("came due"), std::string::npos) << again.text();
}

TEST_F(StoredUserNotificationCenterTest, AFileItCannotReadIsTakenAsEmptyAndRewritten) {
    // The rows go from the outside in: no JSON at all, a list in place of the object, requests
    // that is not a list, an entry with a wrong type, an entry with a negative interval, and lists
    // nested 100 deep.
    const std::string contents[] = {
        "not json",
        "[]",
        R"({"requests": {}})",
        R"({"requests": [{"identifier": 1}]})",
        R"({"requests": [{"identifier": "a", "body": "", "sound": "", "interval": -1, "repeats": false,
                          "fire_date": 1577836900}]})",
        "{\"requests\": " + std::string(100, '[') + std::string(100, ']') + "}",
    };
    for (const auto& text : contents) {
        SCOPED_TRACE(text);
        // The round before left a rewritten file, so each round starts without one. The result of
        // write() is true only on failure, hence ASSERT_FALSE.
        std::filesystem::remove(file_);
        ASSERT_FALSE(platform::AtomicFile::write(file_, text));
        platformtest::CapturedLog log;
        EXPECT_TRUE(start()->pendingNotificationRequests().empty());
        EXPECT_NE(log.text().find("read as empty and rewritten"), std::string::npos) << log.text();
        // The rewrite happens at start, without waiting for a change. The nested braces make
        // nlohmann::json build an object with the single key requests, not an array.
        EXPECT_EQ(nlohmann::json::parse(*platform::AtomicFile::read(file_)),
                  nlohmann::json({{"requests", nlohmann::json::array()}}));
    }
}

TEST_F(StoredUserNotificationCenterTest, AFileOfAnotherUserOrThatOthersMayTouchIsNotTrusted) {
    // The text is well-formed and its interval is in range, so the refusal turns on the file's
    // mode or owner and not on its content.
    const std::string stored = R"({"requests": [{"identifier": "planted", "body": "Open me", "sound": "",
        "interval": 60, "repeats": false, "fire_date": 1577836860}]})";
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwner;
        const char* logged;
    };
    const Case cases[] = {
        {"readable by all", 0644, false, "others may read or write it (mode 0644)"},
        {"another user's", 0600, true, "it belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the second row is skipped silently, so a run as an ordinary user covers
        // only the mode check.
        if (c.otherOwner && ::geteuid() != 0) continue;  // only root may give a file away
        std::filesystem::remove(file_);
        ASSERT_FALSE(platform::AtomicFile::write(file_, stored, c.mode));
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
        }
        platformtest::CapturedLog log;
        auto center = start();
        EXPECT_TRUE(center->pendingNotificationRequests().empty());
        EXPECT_NE(log.text().find(file_.string() + " is not read: " + c.logged), std::string::npos)
            << log.text();
        // Unlike a file that cannot be parsed, this one is not rewritten at start; adding a
        // request is what replaces it.
        EXPECT_EQ(*platform::AtomicFile::read(file_), stored) << "left as it was until a change";

        center->addNotificationRequest(request("mine", 100));
        // Adding puts a file in place that belongs to the user running the test and has mode 0600.
        // The next start therefore reads it, and the refused entry has not been carried over.
        EXPECT_EQ(modeOf(file_), 0600u);
        struct stat info {};
        ASSERT_EQ(::stat(file_.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(identifiers(start()->pendingNotificationRequests()), (std::vector<std::string>{"mine"}));
    }
}

TEST_F(UserNotificationCenterTest, RemovesOnlyTheNamedRequests) {
    for (const char* name : {"a", "b", "c"}) center_.addNotificationRequest(request(name, 100));
    // The order of the names does not matter, and a name that matches nothing is ignored.
    center_.removePendingNotificationRequestsWithIdentifiers({"c", "a", "unknown"});
    EXPECT_EQ(identifiers(center_.pendingNotificationRequests()), (std::vector<std::string>{"b"}));
    // An empty list removes nothing; it does not stand for all requests.
    center_.removePendingNotificationRequestsWithIdentifiers({});
    EXPECT_EQ(identifiers(center_.pendingNotificationRequests()), (std::vector<std::string>{"b"}));
}

// A plain TEST, since the fixture would already have a replacement in force. Replacements nest
// like a stack: the end of inner brings back outer, and the end of outer the centre from before.
TEST(UserNotificationCenter, ReplacementIsCurrentOnlyWhileItLives) {
    auto before = UserNotificationCenter::current();
    {
        UserNotificationCenter::ScopedReplacementForTesting outer;
        EXPECT_EQ(UserNotificationCenter::current().get(), &outer.instance());
        {
            UserNotificationCenter::ScopedReplacementForTesting inner;
            EXPECT_EQ(UserNotificationCenter::current().get(), &inner.instance());
        }
        EXPECT_EQ(UserNotificationCenter::current().get(), &outer.instance());
    }
    EXPECT_EQ(UserNotificationCenter::current(), before);
}

}  // namespace
