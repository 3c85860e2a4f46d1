/*
 * Owns one connection monitor and relays its reachable event to two optional blocks, which are set
 * on one thread and called on another.
 */
#include "kit/ZKIReachabilityManager.h"

std::shared_ptr<ZKIReachabilityManager> ZKIReachabilityManager::sharedManager() {
    return platform::SharedInstance<ZKIReachabilityManager>::get(
        [] { return std::make_shared<ZKIReachabilityManager>(); });
}

void ZKIReachabilityManager::startNotifier() {
    if (reachability_) return;
    reachability_ = platform::Reachability::reachabilityForInternetConnection();
    // Set before the monitor starts, so no early event is missed. The weak capture avoids a cycle,
    // as the manager owns the monitor.
    reachability_->setReachableBlock([weak = weak_from_this()](platform::Reachability& reachability) {
        if (auto self = weak.lock()) self->networkBecameReachable(reachability);
    });
    reachability_->startNotifier();
}

void ZKIReachabilityManager::setMainBlock(Block block) {
    std::lock_guard lock(mutex_);
    mainBlock_ = std::move(block);
}

void ZKIReachabilityManager::setCarBlock(Block block) {
    std::lock_guard lock(mutex_);
    carBlock_ = std::move(block);
}

void ZKIReachabilityManager::networkBecameReachable(platform::Reachability& reachability) const {
    Block main;
    Block car;
    {
        // Copies the blocks and calls them unlocked, so a block may itself call setMainBlock()
        // without deadlocking.
        std::lock_guard lock(mutex_);
        main = mainBlock_;
        car = carBlock_;
    }
    if (main) main(reachability);
    if (car) car(reachability);
}
