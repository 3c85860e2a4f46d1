#pragma once
// A network state that never changes: the one a run was told to assume (`orbelin ui --reachability
// none|wifi|cellular`) in place of the kernel's, so that what the screens show does not depend on
// the machine. Its observers are never called.
//
//   platform::SharedInstance<platform::NetworkState>::exchange(
//       std::make_shared<platform::FixedNetworkState>(platform::NetworkStatus::NotReachable));
//
// Threads: any. Nothing here throws but std::bad_alloc.

#include <optional>
#include <string_view>

#include "platform/network/NetworkState.h"

namespace platform {

class FixedNetworkState final : public NetworkState {
public:
    explicit FixedNetworkState(NetworkStatus status) : status_(status) {}

    NetworkStatus status() const override { return status_; }
    [[nodiscard]] Observation observe(std::function<void()> changed) override { return {}; }

    // "none", "wifi" or "cellular"; none for any other text.
    static std::optional<NetworkStatus> statusNamed(std::string_view name);

private:
    const NetworkStatus status_;
};

}  // namespace platform
