// Sessions on a virtual clock and settings of the test's own: the count, the return within the hour,
// the first opening, the crash test and the interstitial interval handed to the ads manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "ads/AppRaterManager.h"
#include "ads/Session.h"
#include "ads/SessionManager.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "services/ZKUDefaults.h"
#include "tests/ads/FreshPrompt.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Runs one shared manager and one rater on settings of the test's own, and collects in intervals_
// each interval the manager hands out.
class SessionManagerTest : public platformtest::VirtualTimeTest {
protected:
    SessionManagerTest() {
        // The members are built before this body runs, so the defaults are registered while
        // settings_ is in force.
        ZKUDefaults::registerAppDefaults();
        // Installed before any session has begun, so installing it hands out nothing; the first
        // launch test relies on that when it expects exactly one 298.
        sessions_.instance().setInterstitialDeltaTimerHandler(
            [this](std::int64_t seconds) { intervals_.push_back(seconds); });
    }

    SessionManager& sessions() { return sessions_.instance(); }
    AppRaterManager& rater() { return rater_.instance(); }
    static std::int64_t sessionNumber() { return ZKUDefaults::getSessionsNumber(); }

    // A session that went to the background and stayed there for `away`.
    void leaveFor(platform::Clock::Duration away) {
        // The end is stored before the clock moves, so `away` is exactly the time between that end
        // and the next initSession.
        sessions().didEnterBackground();
        clock_->advance(away);
    }

    // Declared first so that the rater and the manager are created after the settings are replaced
    // and destroyed before they are restored.
    platform::ScopedSettingsForTesting settings_;
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    SessionManager::ScopedSharedManagerForTesting sessions_;
    std::vector<std::int64_t> intervals_;
};

TEST_F(SessionManagerTest, TheFirstLaunchIsSessionOneRecordsTheFirstOpeningAndAsksFor298Seconds) {
    const auto launch = clock_->wallNow();
    EXPECT_FALSE(sessions().applicationCrashed()) << "nothing has run before";

    sessions().initSession();

    EXPECT_EQ(sessionNumber(), 1);
    EXPECT_EQ(rater().sessionNumber(), 1);
    EXPECT_EQ(Session::firstTimeOpenApp(), launch);
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), launch);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), std::nullopt);
    EXPECT_EQ(intervals_, std::vector<std::int64_t>{298});

    // The activation that follows the launch continues the session; the first opening stays.
    clock_->advance(1s);
    // Each activation moves the start date and hands the interval over again, even when it has not
    // changed, hence two entries below.
    sessions().initSession();
    EXPECT_EQ(sessionNumber(), 1);
    EXPECT_EQ(Session::firstTimeOpenApp(), launch);
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), launch + 1s);
    EXPECT_EQ(intervals_, (std::vector<std::int64_t>{298, 298}));
}

// The expected values fit 298 / log2(session + 1), cut to whole seconds and never below 120.
// Session 3 gives 298 / 2 = 149, session 4 gives 298 / 2.32 = 128, and session 5 would give 115,
// so 120 holds. At session 0 the logarithm is 0, which is why counts below 1 need a rule of their
// own.
TEST_F(SessionManagerTest, TheIntervalShortensWithTheSessionsAndNeverDividesByZero) {
    const struct {
        std::int64_t session;
        std::int64_t interval;
    } cases[] = {
        {1, 298},
        {2, 188},
        {3, 149},
        {4, 128},
        {5, 120},
        {6, 120},
        {1000000, 120},
        // Counts the settings should never hold are taken as the first session.
        {0, 298},
        {-1, 298},
        {-7, 298},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        EXPECT_EQ(SessionManager::interstitialIntervalForSession(c.session), c.interval);
    }
}

TEST_F(SessionManagerTest, ASessionNumberOfZeroWithAStartDateUsesTheFirstInterval) {
    // A start date that outlived the count (settings restored from elsewhere): the activation within
    // the hour continues the session, which keeps the count at 0.
    ZKUDefaults::setSessionBegginDate(clock_->wallNow());
    // With the end ten minutes back the session continues and the count is not raised, so the
    // interval is asked for session 0.
    ZKUDefaults::setSessionEndDate(clock_->wallNow());
    clock_->advance(10min);

    sessions().initSession();

    EXPECT_EQ(sessionNumber(), 0);
    EXPECT_EQ(intervals_, std::vector<std::int64_t>{298});
}

TEST_F(SessionManagerTest, AReturnWithinTheHourContinuesTheSessionAndALaterOneStartsTheNext) {
    const struct {
        const char* name;
        platform::Clock::Duration away;
        std::int64_t session;
    } cases[] = {
        {"59 minutes", 59min, 1},      {"just under an hour", 3599s, 1},
        {"exactly an hour", 3600s, 1}, {"just over an hour", 3600s + 1ms, 2},
        {"61 minutes", 61min, 2},
    };
    // The limit itself still belongs to the old session: 3600 s continues it, and one millisecond
    // more starts the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start with no session counted; otherwise the 2 reached by "just over an
        // hour" would carry over into "61 minutes".
        adstest::FreshPrompt fresh;
        auto& rater = fresh.rater();
        sessions().initSession();
        // Gives the rater a count of 1 and two raised flags, so that a cleared state can be told
        // from one never touched.
        rater.playerObjectDidStartPlaying(7);
        rater.setSomeErrorHappened(true);
        rater.setSawInterstitial(true);

        leaveFor(c.away);
        sessions().initSession();

        EXPECT_EQ(sessionNumber(), c.session);
        EXPECT_EQ(ZKUDefaults::getSessionEndDate(), std::nullopt) << "every activation removes the end";
        const bool cleared = c.session == 2;
        EXPECT_EQ(rater.zappingCount(), cleared ? 0 : 1);
        EXPECT_EQ(rater.someErrorHappened(), !cleared);
        EXPECT_EQ(rater.sawInterstitial(), !cleared);
        // intervals_ grows across the cases, so only the latest entry belongs to this one.
        EXPECT_EQ(intervals_.back(), c.session == 1 ? 298 : 188);
    }
}

TEST_F(SessionManagerTest, ARunThatEndedWithoutBackgroundOrTerminationIsACrash) {
    const struct {
        const char* name;
        // The call that ends the run; null stands for a run that stops without either.
        void (SessionManager::*end)();
        bool crashed;
    } cases[] = {
        {"went to the background", &SessionManager::didEnterBackground, false},
        {"terminated", &SessionManager::finishSession, false},
        {"ended otherwise", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedSettingsForTesting settings;
        ZKUDefaults::registerAppDefaults();
        sessions().initSession();
        EXPECT_TRUE(sessions().applicationCrashed()) << "a running session has no end yet";
        if (c.end) (sessions().*c.end)();

        // The next run, with a manager of its own.
        SessionManager next;
        // Has to be asked before initSession, which removes the stored end and so makes the answer
        // true whatever the last run did.
        EXPECT_EQ(next.applicationCrashed(), c.crashed);
        next.initSession();
        EXPECT_TRUE(next.applicationCrashed()) << "until the next end is stored";
    }
}

TEST_F(SessionManagerTest, AfterACrashTheTimeAwayCountsFromTheLastStart) {
    sessions().initSession();
    clock_->advance(50min);
    sessions().initSession();  // an activation that moves the start
    // Now 109 minutes after the launch but 59 after the moved start. Counting from the launch
    // would already give session 2.
    clock_->advance(59min);    // then the run dies without going to the background

    SessionManager next;
    next.initSession();
    EXPECT_EQ(sessionNumber(), 1) << "59 minutes after the last start";

    // The activation of `next` moved the start once more, so these 61 minutes are counted from
    // there.
    clock_->advance(61min);
    SessionManager third;
    ASSERT_TRUE(third.applicationCrashed());
    third.initSession();
    EXPECT_EQ(sessionNumber(), 2) << "61 minutes after the last start";
}

TEST_F(SessionManagerTest, TerminationRemovesTheStartSoTheNextLaunchIsANewSession) {
    sessions().initSession();
    clock_->advance(1min);
    // Unlike going to the background, this also removes the start. Without one, the launch a
    // minute later counts as session 2 although it falls well within the hour.
    sessions().finishSession();
    EXPECT_EQ(ZKUDefaults::getSessionBegginDate(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::getSessionEndDate(), clock_->wallNow());

    clock_->advance(1min);
    SessionManager next;
    next.initSession();
    EXPECT_EQ(sessionNumber(), 2);
}

TEST_F(SessionManagerTest, TheFirstOpeningIsRecordedOnlyBeforeAnySessionWasCounted) {
    EXPECT_EQ(SessionManager::secondsSinceFirstOpening(),
              std::chrono::duration_cast<std::chrono::seconds>(clock_->wallNow().time_since_epoch()).count())
        << "with no first opening, the seconds since 1970";

    sessions().initSession();
    // 599.9 seconds are cut, not rounded, to 599.
    clock_->advance(599s + 900ms);
    EXPECT_EQ(SessionManager::secondsSinceFirstOpening(), 599) << "whole seconds";

    // An installation whose count predates the first-opening date never gets one.
    platform::ScopedSettingsForTesting upgraded;
    // A count without a start date: initSession begins a new session, 3 + 1 = 4, and the count
    // above 0 keeps it from recording a first opening.
    ZKUDefaults::setSessionsNumber(3);
    sessions().initSession();
    EXPECT_EQ(Session::firstTimeOpenApp(), std::nullopt);
    EXPECT_EQ(sessionNumber(), 4);
}

TEST_F(SessionManagerTest, AHandlerInstalledAfterTheSessionBeganGetsItsIntervalAtOnce) {
    SessionManager manager;
    // No start date is stored, so initSession raises the count to 3, whose interval is 149.
    ZKUDefaults::setSessionsNumber(2);
    manager.initSession();
    EXPECT_EQ(manager.interstitialDeltaTimer(), 149);

    std::vector<std::int64_t> received;
    manager.setInterstitialDeltaTimerHandler([&](std::int64_t seconds) { received.push_back(seconds); });
    // The value arrives during the setter itself, with no further initSession, so a handler
    // installed late does not miss the current interval.
    EXPECT_EQ(received, std::vector<std::int64_t>{149});
}

// The invitation fits session 2 and the positive multiples of 5. 0 is divisible by 5 but is
// refused, and 12 shows that a last digit of 2 is not enough.
TEST_F(SessionManagerTest, TheLoginInvitationFitsSessionTwoAndEveryFifthSession) {
    const struct {
        std::int64_t session;
        bool invite;
    } cases[] = {{0, false}, {1, false}, {2, true},  {3, false},  {4, false},
                 {5, true},  {7, false}, {10, true}, {12, false}, {15, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        // Writing the count directly is enough: the manager's answers follow the stored number
        // without an initSession in between.
        ZKUDefaults::setSessionsNumber(c.session);
        EXPECT_EQ(sessions().shouldShowLoginAlert(), c.invite);
        EXPECT_EQ(SessionManager::getNumberSession(), c.session);
        EXPECT_EQ(sessions().sessionNumber(), c.session);
    }
}

}  // namespace
