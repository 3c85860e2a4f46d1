/*
 * Pairs one callback with one timer: schedule() replaces both, cancel() clears both.
 */
#include "screens/settings/PendingSleepStop.h"

#include <memory>
#include <utility>

#include "platform/runloop/Queue.h"

PendingSleepStop& PendingSleepStop::sharedInstance() {
    return *platform::SharedInstance<PendingSleepStop>::get(
        [] { return std::make_shared<PendingSleepStop>(); });
}

void PendingSleepStop::schedule(platform::Clock::Duration delay, std::function<void()> stop) {
    cancel();
    stop_ = std::move(stop);
    timer_ = platform::Timer(platform::Queue::main(), delay, platform::Timer::Repeat::Once, [this] {
        // stop_ is emptied before the call, so a new stop scheduled while this one runs is not
        // wiped afterwards.
        if (auto stop = std::exchange(stop_, nullptr)) stop();
    });
}

void PendingSleepStop::cancel() {
    timer_.invalidate();
    stop_ = nullptr;
}
