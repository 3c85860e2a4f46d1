/*
 * Keeps at most one one-shot timer together with the index that started it, and posts a
 * notification after each selection and after the timer fires.
 */
#include "services/ZKUSleepManager.h"

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Queue.h"

ZKUSleepManager& ZKUSleepManager::sharedInstance() {
    // The slot is never destroyed, so that the timer is not torn down after the main queue at exit.
    return *platform::SharedInstance<ZKUSleepManager>::get(
        [] { return std::make_shared<ZKUSleepManager>(); });
}

void ZKUSleepManager::selectSleepTimeAtIndex(int index) {
    const bool known = index >= 0 && index < static_cast<int>(kSleepTimes.size());
    // The old timer stops in every case, so two never run together. Selecting 1 starts 1800
    // seconds; selecting 1 again only clears it.
    timer_.invalidate();
    if (!known || index == selectedIndex_) {
        selectedIndex_ = kNoSleepTime;
    } else {
        selectedIndex_ = index;
        timer_ = platform::Timer(platform::Queue::main(), kSleepTimes[static_cast<std::size_t>(index)],
                                 platform::Timer::Repeat::Once, [this] { sleepTimeDidPass(); });
    }
    platform::NotificationCenter::defaultCenter().post(kSleepTimeHandlerNotification);
}

void ZKUSleepManager::sleepTimeDidPass() {
    // Cleared before the pause action, which therefore already sees no running timer.
    selectedIndex_ = kNoSleepTime;
    if (pauseAction_) pauseAction_();
    platform::NotificationCenter::defaultCenter().post(kSleepTimeHandlerNotification);
}
