// The guard of FFmpeg's blocking calls, on a virtual clock.

#include <gtest/gtest.h>

#include "ZKXPlayer/ZKXTimeoutHandler.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"

namespace {

using namespace std::chrono_literals;

TEST(TimeoutHandler, ExpiresStrictlyAfterItsTimeOutSinceTheLastReset) {
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    ZKXTimeoutHandler handler;
    EXPECT_EQ(handler.timeout(), 30s);
    struct Step {
        platform::Clock::Duration advance;
        bool reset;
        bool expired;
    };
    const Step steps[] = {
        {0s, false, false}, {29s, false, false}, {1s, false, false},  // exactly 30 s: not yet
        {1ms, false, true}, {0s, true, false},   {30s, false, false}, {10min, false, true}, {0s, true, false},
    };
    bool interrupted = false;
    for (const auto& step : steps) {
        clock->advance(step.advance);
        if (step.reset) handler.reset();
        EXPECT_EQ(handler.isExpired(), step.expired);
        EXPECT_EQ(ZKXTimeoutHandler::interruptCallback(&handler), step.expired ? 1 : 0);
        // Once a call was interrupted for the time-out, that stays known after a reset.
        interrupted = interrupted || step.expired;
        EXPECT_EQ(handler.hasTimedOut(), interrupted);
    }
}

TEST(TimeoutHandler, InterruptsOnceAbortedAndNeverWithoutAHandler) {
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    ZKXTimeoutHandler handler(5s);
    EXPECT_EQ(ZKXTimeoutHandler::interruptCallback(nullptr), 0);
    EXPECT_EQ(ZKXTimeoutHandler::interruptCallback(&handler), 0);
    handler.abort();
    EXPECT_EQ(ZKXTimeoutHandler::interruptCallback(&handler), 1);
    // A reset starts the time-out again but does not undo an abort.
    handler.reset();
    EXPECT_EQ(ZKXTimeoutHandler::interruptCallback(&handler), 1);
    EXPECT_FALSE(handler.hasTimedOut());
}

}  // namespace
