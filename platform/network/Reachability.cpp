/*
 * Turns NetworkState's change callbacks into reports of a status that differs from the last one
 * reported. startNotifier records a baseline and observes; a callback only queues
 * statusMayHaveChanged, which compares the fresh status with reported_, runs a block and then
 * posts on the main queue. mutex_ guards the blocks, the flag and the observation.
 */
#include "platform/network/Reachability.h"

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/BindWeak.h"

namespace platform {

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>(Passkey{});
}

Reachability::Reachability(Passkey)
    : state_(NetworkState::current()), queue_(Queue::serial("com.calderwood.reachability")) {}

Reachability::~Reachability() {
    stopNotifier();
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    return state_->status();
}

void Reachability::setReachableBlock(NetworkBlock block) {
    std::lock_guard lock(mutex_);
    reachableBlock_ = std::move(block);
}

void Reachability::setUnreachableBlock(NetworkBlock block) {
    std::lock_guard lock(mutex_);
    unreachableBlock_ = std::move(block);
}

bool Reachability::startNotifier() {
    std::lock_guard lock(mutex_);
    if (notifying_) return true;
    notifying_ = true;
    // The status the changes are measured from.
    reported_.store(state_->status());
    // The weak pointer keeps the observation, which the monitor owns, from keeping the monitor
    // alive.
    observation_ = state_->observe([weak = weak_from_this(), queue = queue_] {
        queue.async(bindWeak(weak, &Reachability::statusMayHaveChanged));
    });
    return true;
}

void Reachability::stopNotifier() {
    NetworkState::Observation observation;
    {
        std::lock_guard lock(mutex_);
        notifying_ = false;
        observation = std::move(observation_);
    }
    observation.reset();
}

void Reachability::statusMayHaveChanged() {
    const NetworkStatus now = state_->status();
    // exchange stores and compares in one step, so a callback that finds Wi-Fi again after Wi-Fi
    // ends here.
    if (reported_.exchange(now) == now) return;
    NetworkBlock block;
    {
        std::lock_guard lock(mutex_);
        if (!notifying_) return;
        // Copied so that it runs unlocked and may itself set blocks or stop the notifier.
        block = now == NetworkStatus::NotReachable ? unreachableBlock_ : reachableBlock_;
    }
    if (block) block(*this);
    Queue::main().async([self = shared_from_this()] {
        NotificationCenter::defaultCenter().post(kChangedNotification, nullptr, self);
    });
}

}  // namespace platform
