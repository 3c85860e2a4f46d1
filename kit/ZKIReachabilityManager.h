#pragma once
// The one monitor of the internet connection that the screens read before they play anything (its
// status 0, not reachable, means nothing is played) and whose changes post
// "ZKXMKReachabilityChangedNotification" with the monitor as the notification's object, on the main
// queue (platform/network/Reachability.h).
//
// startNotifier() makes the monitor once and starts it; later calls keep it. Whenever the network
// becomes reachable the monitor's reachable callback calls the main block and then the car block,
// each only when it is set (nothing in the application sets them), on the monitor's own queue.
//
// Threads: the main thread, but for the blocks (see above). The shared instance lives for the
// process; tests replace it with ScopedSharedManagerForTesting. Throws std::bad_alloc and
// std::system_error (a monitor's thread that cannot be started).

#include <functional>
#include <memory>
#include <mutex>

#include "platform/SharedInstance.h"
#include "platform/network/Reachability.h"

class ZKIReachabilityManager : public std::enable_shared_from_this<ZKIReachabilityManager> {
public:
    using Block = std::function<void(platform::Reachability& reachability)>;

    static std::shared_ptr<ZKIReachabilityManager> sharedManager();
    using ScopedSharedManagerForTesting = platform::SharedInstance<ZKIReachabilityManager>::ScopedReplacement;

    void startNotifier();
    // The monitor; none before startNotifier().
    const std::shared_ptr<platform::Reachability>& reachability() const { return reachability_; }

    void setMainBlock(Block block);
    void setCarBlock(Block block);

private:
    // On the monitor's queue.
    void networkBecameReachable(platform::Reachability& reachability) const;

    std::shared_ptr<platform::Reachability> reachability_;
    mutable std::mutex mutex_;
    Block mainBlock_;
    Block carBlock_;
};
