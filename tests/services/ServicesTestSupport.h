#pragma once
// Helpers shared by the services tests: a home and settings of the test's own, a chosen locale, a
// recorder of named notifications, and the web services on a loopback server and a virtual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebServiceTestSupport.h"

namespace servicestest {

// The virtual clock's wall start in whole seconds, as the services store their timestamps.
inline constexpr std::int64_t kWallStartSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(
        platform::VirtualClock::kDefaultWallStart.time_since_epoch())
        .count();

// A fresh home (ZKX_HOME) and settings store, the locale en_GB unless a test picks another.
class ServicesTest : public ::testing::Test {
protected:
    zkxtest::TempDir home_;
    zkxtest::ScopedEnv homeEnv_{"ZKX_HOME", home_.path().c_str()};
    zkxtest::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    zkxtest::ScopedEnv lang_{"LANG", nullptr};
    zkxtest::ScopedEnv all_{"LC_ALL", "en_GB.UTF-8"};
    platform::ScopedSettingsForTesting settings_;
};

// Counts the posts of one notification name while it exists.
class PostCounter {
public:
    explicit PostCounter(std::string name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              std::move(name), [this](const platform::Notification&) { ++count_; })) {}
    int count() const { return count_; }

private:
    int count_ = 0;
    platform::NotificationCenter::Token token_;
};

// The service's hosts and the music store on one loopback HTTPS server, the application's code
// name, and a virtual clock the test moves. Create it after the test's home: it reads the
// deployment settings of the resource folder in force.
struct LoopbackService {
    // Moves the clock and runs what became due, requests and their answers included.
    void advance(platform::Clock::Duration delta) {
        clock->advance(delta);
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(std::chrono::seconds(20)));
    }

    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock{clock};
    zkxtest::TestServer server{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service{server};
    zkxtest::ScopedCodeName codeName;
};

}  // namespace servicestest
