/*
 * Runs the settings manager against a loopback HTTPS server and a virtual clock, checking when it
 * asks, what it stores and when it records an answer. An answer travels from the server through
 * the main queue into the settings store, so tests wait for the request to arrive and then drain
 * the run loop before looking. The time of the last answer is kept in the settings as whole
 * seconds and decides whether a launch asks at once. Rater values are stored key by key, so a bad
 * value leaves the earlier one in place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUAppSettingsManager.h"
#include "services/ZKUDefaults.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using platform::SettingsStore;
using zkxtest::Answer;
using zkxtest::TestServer;

constexpr const char* kAppSettingsPath = "/api/v2/kestar/app-settings";
// 2020-01-01 00:00:00 UTC, where the virtual clock starts.

std::int64_t nowSeconds() {
    // Goes through the current clock, so under a test it gives virtual time, the same time the
    // stored timestamps are compared with.
    auto since1970 = platform::Clock::current()->wallNow().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
}

// The manager is declared last because it needs the clock, server and service to be in place, and
// it is released before them.
class ZKUAppSettingsManagerTest : public servicestest::ServicesTest {
protected:
    // The base class has just created an empty settings store, so the defaults are registered anew
    // for each test.
    ZKUAppSettingsManagerTest() { ZKUDefaults::registerAppDefaults(); }
    // The manager goes first, then the loop is drained while the server and clock still exist for
    // work already under way.
    ~ZKUAppSettingsManagerTest() override {
        manager_.reset();
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    }

    // Waits for the `count`th request and for its answer to be handled on the main queue.
    void waitForRequests(std::size_t count) {
        // Arrival at the server is not enough: the answer still has to come back and be handled,
        // which the second wait covers.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return server_.requests().size() >= count; }, 20s));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
    }

    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    std::shared_ptr<ZKUAppSettingsManager> manager_ = std::make_shared<ZKUAppSettingsManager>();
};

// Eight hours are 28800 seconds. An answer exactly that old makes the launch ask; one second less
// does not.
TEST_F(ZKUAppSettingsManagerTest, AskedAtLaunchOnlyWhenEightHoursHavePassed) {
    server_.on("GET", kAppSettingsPath, Answer::json(R"({"settings":{"rater.zapping_count":4}})"));
    struct Case {
        std::optional<std::int64_t> lastAnswerAgo;  // seconds before the launch
        bool askedAtLaunch;
    };
    const Case cases[] = {
        {std::nullopt, true},
        {28800, true},
        {28799, false},
        {0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastAnswerAgo ? std::to_string(*c.lastAnswerAgo) + " s ago" : "never");
        // A store for each case, so the timestamp written by the previous case cannot decide this
        // one.
        platform::ScopedSettingsForTesting settings;
        server_.clearRequests();
        const std::int64_t launch = nowSeconds();
        if (c.lastAnswerAgo) ZKUDefaults::setLastAppSettingsRequestTimestamp(launch - *c.lastAnswerAgo);
        // Each case has its own manager, released at the end of the pass; a timer still asking for
        // an earlier one would upset the counts of the next.
        auto manager = std::make_shared<ZKUAppSettingsManager>();

        manager->requestAppSettings();
        if (c.askedAtLaunch) waitForRequests(1);
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(server_.requests().size(), c.askedAtLaunch ? 1u : 0u);

        // The timer asks every eight hours from then on.
        clock_->advance(28799s);
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(server_.requests().size(), c.askedAtLaunch ? 1u : 0u);
        clock_->advance(1s);
        waitForRequests(c.askedAtLaunch ? 2 : 1);
        auto requests = server_.requestsTo(kAppSettingsPath);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().param("app_codename"), "zirizorevu");
        EXPECT_EQ(requests.back().header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
        EXPECT_EQ(ZKUDefaults::lastAppSettingsRequestTimestamp(), launch + 28800);
        EXPECT_EQ(SettingsStore::standard().integerForKey("kAppRaterZappingCount"), 4);
    }
}

// The rows build on each other, as the store is not reset between them: 9 from the first row is
// still expected in the last. Null, a string and an array are skipped, while the number 0 is
// accepted for the enabled flag and stored as it came.
TEST_F(ZKUAppSettingsManagerTest, StoresTheRaterValuesTheAnswerHolds) {
    SettingsStore::standard().setObject("kAppRaterEnabled", false);
    SettingsStore::standard().setObject("kAppRaterMinimumSession", 7);
    SettingsStore::standard().setObject("kAppRaterZappingCount", 3);
    struct Case {
        const char* answer;
        json enabled;
        json minimumSessions;
        json zappingCount;
    };
    const Case cases[] = {
        {R"({"settings":{"rater.enabled":true,"rater.minimum_sessions":9}})", true, 9, 3},
        {R"({"settings":{"rater.enabled":null,"rater.minimum_sessions":"12","rater.zapping_count":1}})", true,
         9, 1},
        {R"({"settings":{"rater.zapping_count":[2]}})", true, 9, 1},
        {R"({"settings":null})", true, 9, 1},
        {R"({"error_code":5})", true, 9, 1},
        {R"({"settings":{"rater.enabled":0}})", 0, 9, 1},
    };
    std::int64_t second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        server_.on("GET", kAppSettingsPath, Answer::json(c.answer));
        // Moves time before each request so that every row expects a new timestamp, even where the
        // answer holds no usable settings.
        clock_->advance(10s);
        second += 10;
        server_.clearRequests();
        manager_->makeRequest();
        waitForRequests(1);
        EXPECT_EQ(SettingsStore::standard().objectForKey("kAppRaterEnabled"), c.enabled);
        EXPECT_EQ(SettingsStore::standard().objectForKey("kAppRaterMinimumSession"), c.minimumSessions);
        EXPECT_EQ(SettingsStore::standard().objectForKey("kAppRaterZappingCount"), c.zappingCount);
        EXPECT_EQ(ZKUDefaults::lastAppSettingsRequestTimestamp(), servicestest::kWallStartSeconds + second);
    }
}

TEST_F(ZKUAppSettingsManagerTest, AFailedRequestChangesNothing) {
    ZKUDefaults::setLastAppSettingsRequestTimestamp(1000);
    SettingsStore::standard().setObject("kAppRaterZappingCount", 3);
    // The first answer has valid JSON but status 500, the second is not JSON. Neither may touch
    // the values or the timestamp, so a failure does not count as an answer when the next launch
    // checks its age.
    for (const auto& answer :
         {Answer::json(R"({"settings":{"rater.zapping_count":8}})", 500), Answer::text("settings")}) {
        server_.on("GET", kAppSettingsPath, answer);
        server_.clearRequests();
        manager_->makeRequest();
        waitForRequests(1);
        EXPECT_EQ(ZKUDefaults::lastAppSettingsRequestTimestamp(), 1000);
        EXPECT_EQ(SettingsStore::standard().integerForKey("kAppRaterZappingCount"), 3);
    }
}

}  // namespace
