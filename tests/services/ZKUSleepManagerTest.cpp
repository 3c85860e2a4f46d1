/*
 * Runs ZKUSleepManager on a virtual clock and checks when its pause action fires, which index
 * stays selected and how many notifications go out. The fixture installs the clock before a
 * manager starts a timer, and advanceTo() moves it and then drains the run loop, so work that fell
 * due is done before the next check. Times count from start_, which the table test sets anew for
 * every case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "services/ZKUSleepManager.h"
#include "tests/services/ServicesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;

class ZKUSleepManagerTest : public ::testing::Test {
protected:
    seconds elapsed() const { return std::chrono::duration_cast<seconds>(clock_->now() - start_); }
    // Takes a point counted from start_, not a step: at 500 s, advanceTo(900s) moves the clock by
    // 400 s. Callers go forward in time.
    void advanceTo(seconds at) {
        clock_->advance(at - elapsed());
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    }

    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock_{clock_};
    platform::Clock::TimePoint start_ = clock_->now();
};

TEST_F(ZKUSleepManagerTest, PausesOnceAtTheChosenTimeUnlessCancelled) {
    struct Choice {
        seconds at;
        int index;
        int selectedAfter;
    };
    struct Case {
        const char* name;
        std::vector<Choice> choices;
        std::vector<seconds> pauses;  // when the pause ran
    };
    const Case cases[] = {
        {"15 minutes", {{0s, 0, 0}}, {900s}},
        {"30 minutes", {{0s, 1, 1}}, {1800s}},
        {"45 minutes", {{0s, 2, 2}}, {2700s}},
        {"the same index again cancels", {{0s, 1, 1}, {100s, 1, -1}}, {}},
        {"another index starts over", {{0s, 0, 0}, {500s, 2, 2}}, {3200s}},
        {"another index after cancelling", {{0s, 0, 0}, {10s, 0, -1}, {20s, 1, 1}}, {1820s}},
        {"an unknown index turns it off", {{0s, 2, 2}, {10s, 3, -1}}, {}},
        {"an unknown index while off", {{0s, -1, -1}}, {}},
        {"after it fired the index starts again", {{0s, 0, 0}, {1000s, 0, 0}}, {900s, 1900s}},
    };
    constexpr seconds kEnd = 6000s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        servicestest::PostCounter posts(ZKUSleepManager::kSleepTimeHandlerNotification);
        // The cases share one clock, which already stands 6000 s on when the second begins, so
        // each needs its own zero.
        start_ = clock_->now();
        ZKUSleepManager manager;
        std::vector<seconds> paused;
        manager.setPauseAction([&] { paused.push_back(elapsed()); });

        // Stop at every choice and around every expected pause, so that a pause at any other time
        // shows up at a time of its own.
        std::set<seconds> stops{kEnd};
        for (const auto& choice : c.choices) stops.insert(choice.at);
        // A pause expected at 900 s gives stops at 899 s and 900 s, so one that ran by 899 s is
        // recorded with the wrong time.
        for (auto pause : c.pauses) stops.insert({pause - 1s, pause});
        for (auto stop : stops) {
            advanceTo(stop);
            for (const auto& choice : c.choices) {
                if (choice.at != stop) continue;
                manager.selectSleepTimeAtIndex(choice.index);
                EXPECT_EQ(manager.selectedIndex(), choice.selectedAfter);
            }
        }
        EXPECT_EQ(paused, c.pauses);
        EXPECT_EQ(manager.selectedIndex(), ZKUSleepManager::kNoSleepTime);
        // Every choice posts, and so does every firing.
        EXPECT_EQ(posts.count(), static_cast<int>(c.choices.size() + c.pauses.size()));
    }
}

TEST_F(ZKUSleepManagerTest, WithoutAPauseActionTheTimerOnlyEnds) {
    auto& manager = ZKUSleepManager::sharedInstance();
    EXPECT_EQ(&manager, &ZKUSleepManager::sharedInstance());
    servicestest::PostCounter posts(ZKUSleepManager::kSleepTimeHandlerNotification);
    // Selecting posts once and the timer's end posts again, hence the two posts below. The shared
    // instance outlives the test, which leaves it with nothing selected.
    manager.selectSleepTimeAtIndex(0);
    advanceTo(900s);
    EXPECT_EQ(manager.selectedIndex(), ZKUSleepManager::kNoSleepTime);
    EXPECT_EQ(posts.count(), 2);
}

}  // namespace
