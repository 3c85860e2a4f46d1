#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using platform::Error;
using platform::UserNotificationCenter;
using platform::UserNotificationRequest;

class UserNotificationCenterTest : public platformtest::VirtualTimeTest {
protected:
    UserNotificationCenter::ScopedReplacementForTesting replacement_;
    UserNotificationCenter& center_ = replacement_.instance();
};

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
    std::optional<std::optional<Error>> answer;
    std::thread::id completedOn;
    center_.addNotificationRequest(request("a", 90.5), [&](std::optional<Error> error) {
        answer = error;
        completedOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(answer) << "the completion is posted, not run inline";
    clock_->advance(std::chrono::seconds(10));
    center_.addNotificationRequest(request("b", 60, /*repeats=*/true));

    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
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
    const Case cases[] = {
        {0, false, false}, {-5, false, false}, {1, false, true}, {59, true, false}, {60, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << (c.repeats ? " repeating" : ""));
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

TEST_F(UserNotificationCenterTest, RemovesOnlyTheNamedRequests) {
    for (const char* name : {"a", "b", "c"}) center_.addNotificationRequest(request(name, 100));
    center_.removePendingNotificationRequestsWithIdentifiers({"c", "a", "unknown"});
    EXPECT_EQ(identifiers(center_.pendingNotificationRequests()), (std::vector<std::string>{"b"}));
    center_.removePendingNotificationRequestsWithIdentifiers({});
    EXPECT_EQ(identifiers(center_.pendingNotificationRequests()), (std::vector<std::string>{"b"}));
}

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
