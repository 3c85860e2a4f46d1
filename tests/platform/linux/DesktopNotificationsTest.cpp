/*
 * Runs the notification centre against a real session bus and checks both directions: a due
 * request becomes a Notify call on the server, and a click on the server's side comes back as a
 * response to the centre's delegate. Time is virtual, so a request's interval passes by advancing
 * the clock, but the bus is not, so whatever crosses it is waited for with a time limit. The main
 * queue has to run before responses can be counted. Two further cases cover a bus without a
 * notification server and a session without a bus.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/DesktopNotifications.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "tests/platform/linux/TestNotificationDaemon.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/RecordingNotificationDelegate.h"
#include "tests/support/ScopedEnv.h"

// These tests run on a session bus of their own (dbus-run-session, see tests/CMakeLists.txt).
namespace {

using namespace std::chrono_literals;
using platform::DesktopNotifications;
using platform::UserNotificationCenter;
using zkxtest::TestNotificationDaemon;

// A centre on the virtual clock whose deliveries go to the desktop of the test's session bus.
class DesktopNotificationsTest : public platformtest::VirtualTimeTest {
protected:
    // The delegate is set before the desktop is connected, so a response has somewhere to go from
    // the start.
    void SetUp() override {
        center_->setDelegate(delegate_);
        ASSERT_TRUE(DesktopNotifications::install(center_));
    }
    // The bus thread stops before the test's clock goes.
    void TearDown() override {
        // center_ is a member and lives until the fixture is destroyed, which comes after
        // TearDown(), so leaving this to its destructor would be too late.
        center_->setPresenter(nullptr);
        VirtualTimeTest::TearDown();
    }

    void deliver(const std::string& identifier, const std::string& body, const std::string& sound = "") {
        center_->addNotificationRequest(
            {.identifier = identifier, .body = body, .soundName = sound, .timeInterval = 60});
        // The advance equals the request's interval of 60 s, so the notification falls due within
        // this call. Each deliver() ends before the next begins, which fixes the order in which
        // the server is told.
        clock_->advance(60s);
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    }

    // Waits for at least `count` responses; a test that needs an exact number has to compare the
    // size afterwards.
    bool waitForResponses(std::size_t count) {
        return platform::RunLoop::runUntil([&] { return delegate_->responses.size() >= count; },
                                           platform::RunLoop::scaledTimeout(10s));
    }

    std::shared_ptr<UserNotificationCenter> center_ = std::make_shared<UserNotificationCenter>();
    std::shared_ptr<zkxtest::RecordingNotificationDelegate> delegate_ =
        std::make_shared<zkxtest::RecordingNotificationDelegate>();
};

TEST_F(DesktopNotificationsTest,
       TheServerShowsTheApplicationsNotificationAndItsClickReachesTheResponseHandler) {
    TestNotificationDaemon daemon;
    deliver("kZKIRememberNotificationTab_0", "We miss you", "alarm1.mp3");
    deliver("second", "Again");
    // An idle main queue does not mean that the server has its messages, as they travel over the
    // bus; hence a wait on the daemon's own record.
    ASSERT_TRUE(platformtest::waitFor([&] { return daemon.notified().size() == 2; }))
        << "the server did not receive both Notify calls";
    // Index 0 is the reminder because it was delivered first. Its id is kept for the clicks below.
    const auto reminder = daemon.notified()[0];
    EXPECT_EQ(reminder.appName, "Orbelin");
    EXPECT_EQ(reminder.summary, "Orbelin");
    EXPECT_EQ(reminder.body, "We miss you");
    EXPECT_EQ(reminder.actions, (std::vector<std::string>{"default", "Open"}));
    ASSERT_TRUE(reminder.hints.count("sound-file"));
    EXPECT_TRUE(reminder.hints.at("sound-file").ends_with("/alarm1.mp3")) << reminder.hints.at("sound-file");
    // The second request left the sound name empty, and that must send no sound-file hint at all.
    EXPECT_FALSE(daemon.notified()[1].hints.count("sound-file")) << "the default sound";

    // Another action, and a click on a number the server never gave us, open nothing: the server's
    // signals arrive in order, so the click on the second notification is the first response.
    daemon.invokeAction(reminder.id, "dismiss");
    daemon.invokeAction(999, "default");
    daemon.invokeAction(daemon.notified()[1].id, "default");
    ASSERT_TRUE(waitForResponses(1)) << "the click never reached the response handler";
    // Runs whatever is still queued before the exact count, so that a response wrongly caused by
    // the two earlier signals would show up as a second one.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_EQ(delegate_->responses.size(), 1u);
    EXPECT_EQ(delegate_->responses[0].notification.request.identifier, "second");

    // The earlier "dismiss" must not have used up the reminder: its default action still opens it.
    daemon.invokeAction(reminder.id, "default");
    ASSERT_TRUE(waitForResponses(2)) << "the click on the reminder never reached the response handler";
    EXPECT_EQ(delegate_->responses[1].notification.request.identifier, "kZKIRememberNotificationTab_0");
    EXPECT_EQ(delegate_->responses[1].notification.request.body, "We miss you");
    // Both notifications have been opened by now, and opening one takes it off the delivered list.
    EXPECT_TRUE(center_->deliveredNotifications().empty());
}

TEST_F(DesktopNotificationsTest, ASessionWithoutANotificationServerIsLoggedAndTheCentreGoesOn) {
    // Captured before the delivery so that the failure's line cannot be missed. No
    // TestNotificationDaemon is created in this test, so no server answers.
    platformtest::CapturedLog log;
    deliver("lonely", "Nobody shows this");
    ASSERT_TRUE(platformtest::waitFor([&] { return log.text().find("did not show") != std::string::npos; }))
        << log.text();
    EXPECT_NE(log.text().find("DesktopNotifications: the desktop did not show \"lonely\""), std::string::npos)
        << log.text();
    // The desktop's failure leaves the notification in the centre's list, where it can still be
    // opened by its identifier and reach the same delegate as a click.
    ASSERT_EQ(center_->deliveredNotifications().size(), 1u);
    EXPECT_TRUE(center_->openDeliveredNotification("lonely"));
    ASSERT_TRUE(waitForResponses(1));
}

TEST(DesktopNotificationsWithoutABus, StayInTheApplicationAndSaySoOnce) {
    // Both variables are cleared because sd-bus falls back to the bus socket under XDG_RUNTIME_DIR
    // when no address is set.
    zkxtest::ScopedEnv noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
    zkxtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    platformtest::CapturedLog log;
    auto center = std::make_shared<UserNotificationCenter>();
    EXPECT_FALSE(DesktopNotifications::install(center));
    // A second attempt by another entry point: the message must appear once for install() and
    // connect() together.
    EXPECT_FALSE(DesktopNotifications::connect([](const std::string&) {}));
    const auto text = log.text();
    const std::string said = "DesktopNotifications: no session bus";
    const auto first = text.find(said);
    // Has to stop the test on failure: npos + 1 wraps to 0, and the search below would start from
    // the beginning.
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "said once: " << text;
}

}  // namespace
