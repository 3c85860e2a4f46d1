#pragma once
// A network state that a test sets by hand, for the reachability monitors:
//
//   auto network = std::make_shared<zkxtest::FakeNetworkState>();
//   platform::ScopedNetworkStateForTesting scoped(network);
//   ... network->set(platform::NetworkStatus::NotReachable); ...
//
// set() tells the observers on the calling thread when the status changed.
// Thread-safe.

#include <mutex>

#include "platform/network/NetworkState.h"

namespace zkxtest {

class FakeNetworkState final : public platform::NetworkState {
public:
    explicit FakeNetworkState(platform::NetworkStatus status = platform::NetworkStatus::ReachableViaWiFi)
        : status_(status) {}

    platform::NetworkStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }

    [[nodiscard]] Observation observe(std::function<void()> changed) override {
        return observers_.addObserver(
            "changed", [changed = std::move(changed)](const platform::Notification&) { changed(); });
    }

    void set(platform::NetworkStatus status) {
        {
            std::lock_guard lock(mutex_);
            if (status_ == status) return;
            status_ = status;
        }
        observers_.post("changed");
    }

private:
    mutable std::mutex mutex_;
    platform::NetworkStatus status_;
    platform::NotificationCenter observers_;
};

}  // namespace zkxtest
