/*
 * Answers with the chosen status when there is one and with the underlying state's otherwise. Both
 * sources of change, choose() and the callback on the underlying state, post to the same
 * observers, so a caller registers once. The mutex guards the chosen status alone.
 */
#include "platform/network/ChosenNetworkState.h"

#include <mutex>

namespace platform {

struct ChosenNetworkState::State {
    std::mutex mutex;
    std::optional<NetworkStatus> chosen;
    NotificationCenter observers;

    std::optional<NetworkStatus> current() {
        std::lock_guard lock(mutex);
        return chosen;
    }
};

namespace {

constexpr const char* kChosenStateChanged = "changed";

}  // namespace

// underlying_ stays null here; status() never reaches it, since no method clears a chosen status.
ChosenNetworkState::ChosenNetworkState(NetworkStatus status) : state_(std::make_shared<State>()) {
    state_->chosen = status;
}

ChosenNetworkState::ChosenNetworkState(std::shared_ptr<NetworkState> underlying)
    : underlying_(std::move(underlying)), state_(std::make_shared<State>()) {
    // The underlying state's changes pass on while no status is chosen.
    underlyingObservation_ = underlying_->observe([weak = std::weak_ptr<State>(state_)] {
        // The callback holds State weakly, so one that runs after this object is gone does
        // nothing.
        const auto state = weak.lock();
        if (state && !state->current()) state->observers.post(kChosenStateChanged);
    });
}

NetworkStatus ChosenNetworkState::status() const {
    const auto chosen = state_->current();
    return chosen ? *chosen : underlying_->status();
}

NetworkState::Observation ChosenNetworkState::observe(std::function<void()> changed) {
    return state_->observers.addObserver(kChosenStateChanged,
                                         [changed = std::move(changed)](const Notification&) { changed(); });
}

void ChosenNetworkState::choose(NetworkStatus status) {
    const NetworkStatus before = this->status();
    {
        std::lock_guard lock(state_->mutex);
        state_->chosen = status;
    }
    // Posted after the lock is released, because an observer may call status(), which takes the
    // same mutex. Choosing Wi-Fi while the underlying state says Wi-Fi posts nothing.
    if (before != status) state_->observers.post(kChosenStateChanged);
}

std::optional<NetworkStatus> ChosenNetworkState::statusNamed(std::string_view name) {
    if (name == "none") return NetworkStatus::NotReachable;
    if (name == "wifi") return NetworkStatus::ReachableViaWiFi;
    if (name == "cellular") return NetworkStatus::ReachableViaWWAN;
    return std::nullopt;
}

}  // namespace platform
