#pragma once
// The network state the kernel knows: reachable when a default route (IPv4 or
// IPv6, main table) leaves through an interface that is up and running and is
// not the loopback; of several, the one with the lowest metric counts. Its
// interface's name tells Wi-Fi (wired or wireless) from mobile data (wwan*,
// ppp*).
//
// The status is read from rtnetlink dumps of the links and routes when asked.
// While observers are registered, a thread of its own waits on an rtnetlink
// socket subscribed to link, address and route changes and tells them when the
// status changed; it ends with the object.
//
// Threads: any. Nothing here throws but std::bad_alloc and std::system_error
// (a socket or thread that cannot be made when the first observer comes).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/NetworkState.h"

namespace platform {

class KernelNetworkState final : public NetworkState {
public:
    // What a default route and the interface it leaves through tell.
    struct DefaultRoute {
        std::string interfaceName;
        bool interfaceUp = false;  // up, running, not the loopback
        unsigned metric = 0;
    };

    KernelNetworkState();
    ~KernelNetworkState() override;

    NetworkStatus status() const override;
    [[nodiscard]] Observation observe(std::function<void()> changed) override;

    // The status that these default routes give.
    static NetworkStatus statusOf(const std::vector<DefaultRoute>& routes);
    // The kernel's default routes now; empty when rtnetlink cannot be read.
    static std::vector<DefaultRoute> defaultRoutes();

private:
    void watch() noexcept;

    NotificationCenter observers_;
    std::mutex mutex_;
    std::thread watcher_;
    int stopEvent_ = -1;  // an eventfd that ends the watcher
    std::atomic<NetworkStatus> last_{NetworkStatus::NotReachable};
};

}  // namespace platform
