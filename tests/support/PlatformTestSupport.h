#pragma once
// Helpers for tests of code on the platform's queues: a virtual process clock, bounded waits for real threads
// and a captured log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/Wait.h"

namespace platformtest {

using namespace std::chrono_literals;

// Installs a VirtualClock for the test and leaves no work behind for the next one.
class VirtualTimeTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(platform::RunLoop::runUntilIdle()); }

    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
};

// Waits, without running the main queue, until `condition` holds or ten seconds (scaled) have passed:
// for conditions that threads other than the main one bring about.
inline bool waitFor(const std::function<bool()>& condition) {
    return zkxtest::waitFor(10s, condition, 0ms);
}

// The log lines written while it exists, as one text.
class CapturedLog {
public:
    std::string text() const {
        std::string all;
        for (const auto& line : console_.lines()) all += line + "\n";
        return all;
    }

private:
    zkxtest::ScopedConsoleCapture console_;
};

// One of each kind of queue, for tables of cases.
struct QueueKind {
    const char* name;
    std::function<platform::Queue()> make;
};

inline std::vector<QueueKind> everyQueueKind() {
    return {{"main", [] { return platform::Queue::main(); }},
            {"serial", [] { return platform::Queue::serial("com.calderwood.test"); }},
            {"global", [] { return platform::Queue::global(); }}};
}

// A list appended to from any thread.
class Record {
public:
    void add(std::string item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    std::vector<std::string> items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> items_;
};

}  // namespace platformtest
