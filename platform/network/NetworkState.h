#pragma once
// The machine's connection to the network, as a reachability monitor sees it:
// not reachable, reachable over Wi-Fi (any wired or wireless interface) or
// over a mobile data network (interfaces named wwan* and ppp*).
//
// NetworkState::current() is the kernel's view (KernelNetworkState: link and
// route changes pushed over rtnetlink, never polled) unless a test installed
// another one (tests/support/FakeNetworkState.h) through
// ScopedNetworkStateForTesting.
//
// Threads: every member may be called from any thread. Observers run on a
// thread of the state's own; dropping the token removes the observer (see
// NotificationCenter). Nothing here throws but std::bad_alloc and what the
// implementations say.

#include <functional>
#include <memory>

#include "platform/SharedInstance.h"
#include "platform/notifications/NotificationCenter.h"

namespace platform {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class NetworkState {
public:
    using Observation = NotificationCenter::Token;

    virtual ~NetworkState() = default;

    virtual NetworkStatus status() const = 0;
    // `changed` runs after every change of status().
    [[nodiscard]] virtual Observation observe(std::function<void()> changed) = 0;

    static std::shared_ptr<NetworkState> current();
};

using ScopedNetworkStateForTesting = SharedInstance<NetworkState>::ScopedReplacement;

}  // namespace platform
