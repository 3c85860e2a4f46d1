/*
 * Runs the library through whole launches against a loopback server and checks which pings arrive,
 * in what order and with which parameters. Each test sets the server's answer for a kind of ping,
 * launches, and reads the requests back; what is stored on disk carries over from one launch to
 * the next, which is how a later launch differs from the first. The kinds seen here are pi
 * (initial), ps (session), pu (update), pg (goal) and pk (token). Clearing the requests between
 * launches leaves just the later ones to count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "platform/storage/PropertyListFile.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;
using Kinds = std::vector<std::string>;

class CWCrossSelling2ManagerTest : public cwcstest::LibraryTest {
protected:
    // Reads the file itself, not the manager's memory. An unreadable file gives a null value, on
    // which at() throws and so fails the test.
    static json storedState() {
        return platform::PropertyListFile::read(CWCrossSelling2State::statePath()).value_or(json());
    }
};

TEST_F(CWCrossSelling2ManagerTest, FirstLaunchRegistersAndTheNextStartsASession) {
    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    // The session ping follows in the same launch because the answer to the initial ping brought
    // an id.
    EXPECT_EQ(pingKinds(), (Kinds{"pi", "ps"}));
    const auto initial = pings().at(0);
    EXPECT_EQ(initial.param("a"), "42");
    EXPECT_EQ(initial.param("s"), "11");
    EXPECT_EQ(initial.param("k"), "1050300");
    EXPECT_EQ(initial.param("pri"), "1");
    // An offset from UTC in seconds: 2 hours of 3600 seconds.
    EXPECT_EQ(initial.param("to"), "7200");
    EXPECT_EQ(initial.param("ts"), "1720000000");
    EXPECT_EQ(initial.param("dp"), ".667.375");
    EXPECT_EQ(initial.param("u"), CWCrossSelling2::sharedDeviceIdentifier());
    // No id yet, and the keys nothing produces, go out as the key and nothing after it.
    for (const char* empty : {"i=&", "ai=&", "dt=&", "g=&", "oi=&", "q=&"})
        EXPECT_NE(initial.query.find(empty), std::string::npos) << empty << " in " << initial.query;
    // Without a push token the key is left out altogether, unlike the empty keys above.
    EXPECT_EQ(initial.params.count("tk"), 0u);
    EXPECT_EQ(pings().at(1).param("i"), "123");
    // The stored id is what makes the next launch open with a session ping instead of registering
    // again.
    EXPECT_EQ(storedState().at("i"), 123);

    // The same device next time: a session ping at once, and no other.
    server_.clearRequests();
    launch();
    EXPECT_EQ(pingKinds(), Kinds{"ps"});
}

TEST_F(CWCrossSelling2ManagerTest, ForegroundStartsASessionOnlyAfter900Seconds) {
    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    server_.clearRequests();
    launch();
    ASSERT_EQ(pingKinds(), Kinds{"ps"});

    // The time counts from the last session, not from the last foreground: 600 seconds is too
    // early, and 600 + 301 = 901 passes the limit. Counted from the previous foreground, 301 would
    // send nothing.
    foregroundAfter(600s);
    EXPECT_EQ(pingKinds(), Kinds{"ps"});
    foregroundAfter(301s);
    EXPECT_EQ(pingKinds(), (Kinds{"ps", "ps"}));
    // Going to the background does nothing.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidEnterBackgroundNotification);
    settle();
    EXPECT_EQ(pingKinds().size(), 2u);
}

TEST_F(CWCrossSelling2ManagerTest, AHintBeforeTheStartDoesNothing) {
    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    server_.clearRequests();

    // The next process hints a session before it starts the library: nothing is sent, and the
    // launch's own session ping still goes out.
    newProcess();
    CWCrossSelling2::hintSession();
    // An empty block on the library's queue waits for the hint queued before it, so the empty list
    // below is not just a matter of looking too soon.
    onLibraryQueue([] {});
    EXPECT_TRUE(pingKinds().empty());
    double lastSession = 0;
    onLibraryQueue(
        [&lastSession] { lastSession = CWCrossSelling2Manager::sharedInstance()->lastSessionTimeStamp(); });
    // -1 means no session in this process yet. Had the hint recorded a time, the launch could have
    // taken its own session for too recent.
    EXPECT_EQ(lastSession, -1.0);
    startLibrary();
    EXPECT_EQ(pingKinds(), Kinds{"ps"});
}

TEST_F(CWCrossSelling2ManagerTest, ChangedDeviceSendsAnUpdateInsteadOfASession) {
    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    server_.clearRequests();
    {
        // The time zone is one of the values compared with the last ping sent, so changing it
        // alone makes this a changed device.
        zkxtest::ScopedEnv newYork("TZ", "America/New_York");
        launch();
        EXPECT_EQ(pingKinds(), Kinds{"pu"});
        // New York on daylight time is 4 hours behind UTC: -4 * 3600 = -14400.
        EXPECT_EQ(pings().at(0).param("to"), "-14400");
        double lastSession = 0;
        onLibraryQueue([&lastSession] {
            lastSession = CWCrossSelling2Manager::sharedInstance()->lastSessionTimeStamp();
        });
        // The update took the place of the session ping, so no session time was recorded.
        EXPECT_EQ(lastSession, -1.0);
    }
    // Back to the zone of the last ping sent: another update.
    launch();
    // The comparison is with the last ping sent, which now says New York, so returning to the
    // first zone is a change as well. The requests were not cleared, hence two.
    EXPECT_EQ(pingKinds(), (Kinds{"pu", "pu"}));
}

TEST_F(CWCrossSelling2ManagerTest, FailedAnswerIsSentAgainOnce) {
    answer("pi", Answer::json(R"({"success":false})"));
    launch();
    // The second failure is not followed by a third attempt, so a service that keeps refusing
    // cannot cause a loop.
    EXPECT_EQ(pingKinds(), (Kinds{"pi", "pi"}));

    // An answer that is not JSON drops the ping and does nothing else; a 400 on the initial ping
    // tells the developer, logging or not.
    server_.clearRequests();
    answer("pi", Answer{.status = 400, .body = "<html>unknown app</html>"});
    zkxtest::ScopedConsoleCapture console;
    // The earlier answers brought no id, so this launch registers again and meets the 400 on an
    // initial ping.
    launch();
    EXPECT_EQ(pingKinds(), Kinds{"pi"});
    EXPECT_TRUE(bridge()->pendingPings().empty());
    // Logging is not switched on in this test, yet the line appears. The two blanks before the app
    // id are part of the text.
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"CWCrossselling 2 ERROR : Received a 400 status code from the "
                                       "server. Are you sure the app with id  42 exists?"});
}

TEST_F(CWCrossSelling2ManagerTest, GoalIsPingedOncePerInstallation) {
    launch();
    CWCrossSelling2::reachedGoal(7);
    CWCrossSelling2::reachedGoal(7);
    settle();
    launch();
    CWCrossSelling2::reachedGoal(7);
    // A negative goal number is a goal like another. It also shows that pings still go out after
    // the repeated 7 was ignored.
    CWCrossSelling2::reachedGoal(-2);
    settle();

    std::vector<std::string> goals;
    for (const auto& ping : pings()) {
        if (ping.param("p") == "pg") goals.push_back(ping.param("gi"));
    }
    // Three calls for goal 7, two in one run and one after a new launch, give one ping, so the
    // reached goals must be kept across launches.
    EXPECT_EQ(goals, (Kinds{"7", "-2"}));
}

TEST_F(CWCrossSelling2ManagerTest, TokenPingsFollowNewTokensAndAtMostOneAnswerPerStart) {
    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    server_.clearRequests();
    CWCrossSelling2::registerNotificationToken("<ab12 cd34>");
    settle();
    CWCrossSelling2::registerNotificationToken("<ab12 cd34>");
    settle();
    ASSERT_EQ(pingKinds(), Kinds{"pk"});
    // The angle brackets and blanks of the token's printed form are removed before it is sent:
    // "<ab12 cd34>" becomes "ab12cd34".
    EXPECT_EQ(pings().at(0).param("tk"), "ab12cd34");

    // A service that never knows the token asks for it again once per start, not forever.
    answer("pk", Answer::json(R"({"success":true,"tk":null})"));
    // Both answers disagree with the stored token: the session answer names another one and the
    // token answer has none. Each would call for a token ping, but a single pk is expected.
    answer("ps", Answer::json(R"({"success":true,"i":123,"tk":"ffff"})"));
    server_.clearRequests();
    launch();
    EXPECT_EQ(pingKinds(), (Kinds{"ps", "pk"}));
}

TEST_F(CWCrossSelling2ManagerTest, ServiceDownKeepsPingsUntilTheNextOneGoesOut) {
    const std::string down = "http://127.0.0.1:1";
    launch(down);
    EXPECT_EQ(bridge()->pendingPings().size(), 1u);
    launch(down);
    // No answer ever brought an id, so the second launch also makes an initial ping, kept behind
    // the first.
    EXPECT_EQ(bridge()->pendingPings().size(), 2u);

    answer("pi", Answer::json(R"({"success":true,"i":123})"));
    launch();
    // The two kept initial pings, each with its own time, then this run's, then the session ping.
    EXPECT_EQ(pingKinds(), (Kinds{"pi", "pi", "pi", "ps"}));
    EXPECT_TRUE(bridge()->pendingPings().empty());
}

TEST_F(CWCrossSelling2ManagerTest, LogNeverShowsTheSecrets) {
    std::mutex mutex;
    std::vector<std::string> messages;
    // The messages are posted from the library's threads as well, so both this callback and the
    // checks below take the mutex.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        CWCrossSelling2Log::kLogEventNotification, [&](const platform::Notification& notification) {
            std::lock_guard lock(mutex);
            messages.push_back(notification.userInfo.at("message").get<std::string>());
        });
    CWCrossSelling2::setLogEnabled(true);
    // The three things that must stay out of the log are the cookie text, the push token and the
    // device identifier. This answer supplies the first.
    answer("pi", Answer::json(R"({"success":true,"i":123,"cookies":"&sid=s3cr3t"})"));
    answer("pk", Answer::json(R"({"success":true,"tk":"ab12cd34"})"));
    launch();
    CWCrossSelling2::registerNotificationToken("<ab12 cd34>");
    settle();
    CWCrossSelling2::setLogEnabled(false);

    ASSERT_EQ(pingKinds(), (Kinds{"pi", "ps", "pk"}));
    // Proves the cookie text really was sent, so its absence from the log is not down to its never
    // being used.
    EXPECT_EQ(pings().at(2).param("sid"), "s3cr3t");
    const auto identifier = CWCrossSelling2::sharedDeviceIdentifier().value();
    std::lock_guard lock(mutex);
    bool sawToken = false;
    for (const auto& message : messages) {
        // Looks for the token as it is sent, without brackets and blanks.
        EXPECT_EQ(message.find("ab12cd34"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
        EXPECT_EQ(message.find(identifier), std::string::npos) << message;
        sawToken = sawToken || message.find("tk=<redacted>") != std::string::npos;
    }
    // Without this the loop would pass on an empty log. At least one message must have mentioned
    // the token with its value hidden.
    EXPECT_TRUE(sawToken);
}

TEST_F(CWCrossSelling2ManagerTest, BadgeAndPermissionFollowTheStartFlags) {
    struct Case {
        const char* version;
        double foundation;
        bool badgeAllowed;
        CWCrossSelling2::NotificationRegister reg;
        CWCrossSelling2::Newsstand newsstand;
        std::vector<std::string> calls;
    };
    using R = CWCrossSelling2::NotificationRegister;
    using N = CWCrossSelling2::Newsstand;
    // Clearing the badge is asked for in all rows. Where badgeAllowed is false, 10.3 leaves the
    // badge alone but 7.1 still clears it. The version also picks the way permission is requested:
    // types on 7.1, settings on 9.3, authorization on 10.3.
    const Case cases[] = {
        {"10.3", 1349.55, false, R::No, N::No, {}},
        {"10.3", 1349.55, true, R::No, N::No, {"badge 0"}},
        {"7.1", 1047.25, false, R::Yes, N::No, {"badge 0", "types 7"}},
        {"9.3", 1299.9, true, R::Yes, N::Yes, {"badge 0", "settings 7", "remote"}},
        {"10.3", 1349.55, false, R::Yes, N::Yes, {"authorization 7", "remote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto application = std::make_shared<cwcstest::RecordingApplication>();
        application->version = c.version;
        application->foundation = c.foundation;
        application->badgeAllowed = c.badgeAllowed;
        // The launch comes before the recording application is installed, so what is recorded
        // comes from the explicit request below and its flags.
        launch();
        CWCrossSelling2::setApplicationServices(application);
        CWCrossSelling2::requestWithAppKey(kAppKey, c.reg, c.newsstand, CWCrossSelling2::ClearBadge::Yes);
        settle();
        // settle() waits for the library's work; calls to the application that were handed to the
        // main thread need the run loop to turn as well.
        platform::RunLoop::runUntilIdle();
        EXPECT_EQ(application->calls, c.calls);
    }
}

}  // namespace
