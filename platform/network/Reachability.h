#pragma once
// A network reachability monitor, our stand-in for the platform's: it answers
// whether the network can be reached now, and how (Wi-Fi, which covers every
// wired or wireless interface here, or mobile data), from NetworkState (the
// kernel's link and route state). Once its notifier is started, every change
// of that status calls the reachable or the unreachable block on the
// monitor's own serial queue, then posts kChangedNotification on the default
// notification centre, on the main queue, with the monitor as the
// notification's object (std::shared_ptr<platform::Reachability>).
//
//   auto monitor = platform::Reachability::reachabilityForInternetConnection();
//   monitor->setReachableBlock([](platform::Reachability&) { ... });
//   monitor->startNotifier();
//
// Threads: every member may be called from any thread. stopNotifier (and the
// destructor) may run inside a block: once it has returned no block starts.
// Nothing here throws but std::bad_alloc and std::system_error (a thread that
// cannot be started).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/network/NetworkState.h"
#include "platform/runloop/Queue.h"

namespace platform {

class Reachability : public std::enable_shared_from_this<Reachability> {
    struct Passkey {};

public:
    using NetworkBlock = std::function<void(Reachability& reachability)>;

    static constexpr const char* kChangedNotification = "ZKXMKReachabilityChangedNotification";

    // A monitor of the general internet connection.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    explicit Reachability(Passkey);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
    bool isReachableViaWiFi() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi; }
    bool isReachableViaWWAN() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN; }

    // Run on the monitor's queue when the status changes to a reachable one
    // (also from one network to another) or to not reachable; none clears.
    void setReachableBlock(NetworkBlock block);
    void setUnreachableBlock(NetworkBlock block);

    // Starts watching; true (also when already started).
    bool startNotifier();
    void stopNotifier();

private:
    // On the monitor's queue.
    void statusMayHaveChanged();

    const std::shared_ptr<NetworkState> state_;
    const Queue queue_;
    mutable std::mutex mutex_;
    NetworkBlock reachableBlock_;
    NetworkBlock unreachableBlock_;
    NetworkState::Observation observation_;
    bool notifying_ = false;
    // The status last reported.
    std::atomic<NetworkStatus> reported_{NetworkStatus::NotReachable};
};

}  // namespace platform
