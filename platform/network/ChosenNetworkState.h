#pragma once
// The network state a run chose in place of the kernel's, so that what the screens show does not
// depend on the machine: fixed from the start (`orbelin ui --reachability none|wifi|cellular`), or
// the underlying state's until a status is chosen (the script command `network`). A chosen status
// holds whatever the machine does; choose() tells the observers when the status changes.
//
//   auto network = std::make_shared<platform::ChosenNetworkState>(platform::NetworkState::current());
//   platform::SharedInstance<platform::NetworkState>::exchange(network);
//   network->choose(platform::NetworkStatus::NotReachable);
//
// Threads: any; observers run on the thread that chose, or on the underlying state's. Nothing here
// throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/network/NetworkState.h"

namespace platform {

class ChosenNetworkState final : public NetworkState {
public:
    explicit ChosenNetworkState(NetworkStatus status);
    explicit ChosenNetworkState(std::shared_ptr<NetworkState> underlying);

    NetworkStatus status() const override;
    [[nodiscard]] Observation observe(std::function<void()> changed) override;

    void choose(NetworkStatus status);

    // "none", "wifi" or "cellular"; none for any other text.
    static std::optional<NetworkStatus> statusNamed(std::string_view name);

private:
    // Shared with the observer of the underlying state, which may run on its thread.
    struct State;

    std::shared_ptr<NetworkState> underlying_;
    std::shared_ptr<State> state_;
    Observation underlyingObservation_;
};

}  // namespace platform
