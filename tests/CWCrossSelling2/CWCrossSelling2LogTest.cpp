/*
 * Checks what the library writes when logging is on, and that it writes nothing when it is off. A
 * line shows up in two places, the console and a notification, so the tests capture both and
 * compare them. Logging is one switch for the whole process; a scope object turns it on and leaves
 * it off for the next test. The second test uses the same captures to watch the library's queue,
 * where a block that throws must not stop the blocks behind it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace {

// The messages of the log notifications posted while it exists, from any thread.
class LogEvents {
public:
    LogEvents()
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              CWCrossSelling2Log::kLogEventNotification, [this](const platform::Notification& notification) {
                  std::lock_guard lock(mutex_);
                  messages_.push_back(notification.userInfo.at("message").get<std::string>());
                  userInfos_.push_back(notification.userInfo);
              })) {}

    // Hands out a copy made under the lock, so the caller can walk it while other threads still
    // post.
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<nlohmann::json> userInfos() {
        std::lock_guard lock(mutex_);
        return userInfos_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
    std::vector<nlohmann::json> userInfos_;
    // Declared last, so it is set up after the mutex and vectors its callback uses and is released
    // before them.
    platform::NotificationCenter::Token token_;
};

class ScopedLogging {
public:
    explicit ScopedLogging(bool enabled) { CWCrossSelling2::setLogEnabled(enabled); }
    // Switches logging off rather than back to its earlier value, so these scopes do not nest.
    ~ScopedLogging() { CWCrossSelling2::setLogEnabled(false); }
};

TEST(CWCrossSelling2Log, LinesExistOnlyWhileLoggingIsOn) {
    zkxtest::ScopedConsoleCapture console;
    LogEvents events;
    EXPECT_FALSE(CWCrossSelling2::isLogEnabled());
    CWCS_LOG("Sending %s", "nothing");
    CWCrossSelling2::logHelloMessage();
    EXPECT_TRUE(events.messages().empty());
    EXPECT_TRUE(console.lines().empty());

    ScopedLogging on(true);
    // The %20 comes in through the argument, so the unescaping must happen after formatting. The
    // blank at the end of the format is kept too.
    CWCS_LOG("Sending action tracker information with URL %s ", "https://x.invalid/API/Ping?l=en%20GB");
    ASSERT_EQ(events.messages().size(), 1u);
    const std::string message = events.messages()[0];
    // Where it was written, then the message with its escaped blanks shown as blanks.
    EXPECT_TRUE(message.starts_with("TestBody [CWCrossSelling2LogTest.cpp:")) << message;
    EXPECT_TRUE(message.ends_with(
        "] Sending action tracker information with URL https://x.invalid/API/Ping?l=en GB "))
        << message;
    EXPECT_EQ(events.userInfos()[0], (nlohmann::json{{"message", message}}));
    EXPECT_EQ(console.lines(), std::vector<std::string>{message});

    CWCrossSelling2::logHelloMessage();
    ASSERT_EQ(events.messages().size(), 2u);
    EXPECT_TRUE(events.messages()[1].ends_with("] [CWCS] Version 5.3.0 ...")) << events.messages()[1];
}

TEST(CWCrossSelling2QueueManager, AFailingTaskIsLoggedAndTheNextStillRuns) {
    CWCrossSelling2QueueManager::ScopedSharedInstanceForTesting queueManager;
    auto manager = CWCrossSelling2QueueManager::sharedInstance();
    EXPECT_EQ(manager->csQueue().label(), "com.calderwood.cs2");
    zkxtest::ScopedConsoleCapture console;
    LogEvents events;
    std::vector<int> ran;

    // Logging is still off here, so this failure is swallowed without a line; the single event
    // expected below belongs to the second failure.
    manager->executeBlockInCWCSQueue([] { throw std::runtime_error("quiet failure"); });
    // An empty synchronous block returns once the blocks queued before it have run. Without it the
    // quiet failure could run after logging is turned on and be counted.
    manager->csQueue().sync([] {});
    {
        ScopedLogging on(true);
        manager->executeBlockInCWCSQueue([&ran] { ran.push_back(1); });
        manager->executeBlockInCWCSQueue([] { throw std::runtime_error("state file gone"); });
        manager->executeBlockInCWCSQueue([&ran] { ran.push_back(2); });
        // Drains the queue before the scope ends, or the failure could run with logging already
        // off. It also makes it sound to read ran below without a lock.
        manager->csQueue().sync([] {});
    }

    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ASSERT_EQ(events.messages().size(), 1u);
    EXPECT_TRUE(events.messages()[0].ends_with("] Exception : state file gone")) << events.messages()[0];
    EXPECT_EQ(console.lines(), events.messages());
}

}  // namespace
