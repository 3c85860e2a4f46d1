#pragma once
// The sleep timer: choosing index 0, 1 or 2 pauses the current playback 900, 1800 or 2700 seconds
// later; choosing the running index again cancels it, and choosing another index starts over with
// that one's time. Any other index turns the timer off. Every change, and the timer firing (which
// turns it off), posts "K_SLEEP_TIME_HANDLER_NOTIFICATION" without an object.
//
// The playback lives in a layer above this one, so the application installs the pause with
// setPauseAction (the sound manager's pause); while none is installed the timer fires without
// effect. (The settings screen keeps a sleep timer of its own.)
//
// Threads: main queue only; the timer fires on the main queue, measured by the process clock. The
// shared instance lives for the process. Throws std::bad_alloc.

#include <array>
#include <chrono>
#include <functional>

#include "platform/SharedInstance.h"
#include "platform/runloop/Timer.h"

class ZKUSleepManager {
public:
    static constexpr const char* kSleepTimeHandlerNotification = "K_SLEEP_TIME_HANDLER_NOTIFICATION";
    static constexpr std::array<std::chrono::seconds, 3> kSleepTimes{
        std::chrono::seconds(900), std::chrono::seconds(1800), std::chrono::seconds(2700)};
    // The index while no timer runs.
    static constexpr int kNoSleepTime = -1;

    using PauseAction = std::function<void()>;

    ZKUSleepManager() = default;
    ZKUSleepManager(const ZKUSleepManager&) = delete;
    ZKUSleepManager& operator=(const ZKUSleepManager&) = delete;

    static ZKUSleepManager& sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUSleepManager>::ScopedReplacement;

    // What the timer does when it fires; empty: nothing.
    void setPauseAction(PauseAction action) { pauseAction_ = std::move(action); }

    void selectSleepTimeAtIndex(int index);
    // The running timer's index; kNoSleepTime when none runs.
    int selectedIndex() const { return selectedIndex_; }

private:
    void sleepTimeDidPass();

    PauseAction pauseAction_;
    int selectedIndex_ = kNoSleepTime;
    // A member, so that it never calls back into a destroyed manager.
    platform::Timer timer_;
};
