// The reachability manager: one monitor for the process, started once; its blocks and the change
// notification when the network comes and goes.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kit/ZKIReachabilityManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using platform::NetworkStatus;
using platform::Reachability;

class ZKIReachabilityManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    static std::shared_ptr<ZKIReachabilityManager> manager() {
        return ZKIReachabilityManager::sharedManager();
    }

    // Sets the network and lets the monitor's queue and the main queue run.
    void set(NetworkStatus status) {
        network().set(status);
        harness().settle();
    }

    std::vector<std::shared_ptr<Reachability>> posted_;
    platform::NotificationCenter::Token observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        Reachability::kChangedNotification, [this](const platform::Notification& notification) {
            posted_.push_back(std::any_cast<std::shared_ptr<Reachability>>(notification.object));
        });
};

TEST_F(ZKIReachabilityManagerTest, ASecondStartKeepsTheFirstMonitor) {
    EXPECT_FALSE(manager()->reachability());
    manager()->startNotifier();
    const auto monitor = manager()->reachability();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isReachableViaWiFi());
    manager()->startNotifier();
    EXPECT_EQ(manager()->reachability(), monitor);

    // One monitor, one notification per change.
    set(NetworkStatus::NotReachable);
    EXPECT_EQ(posted_, std::vector{monitor});
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::NotReachable);
}

TEST_F(ZKIReachabilityManagerTest, ReachingTheNetworkCallsTheBlocksThatAreSetAndAlwaysPosts) {
    manager()->startNotifier();
    set(NetworkStatus::NotReachable);
    // None is set, as in the application: only the notification.
    set(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(posted_.size(), 2u);

    std::vector<std::string> calls;
    manager()->setMainBlock([&](Reachability& monitor) {
        calls.push_back("main " + std::to_string(static_cast<int>(monitor.currentReachabilityStatus())));
    });
    manager()->setCarBlock([&](Reachability& monitor) {
        calls.push_back("car " + std::to_string(static_cast<int>(monitor.currentReachabilityStatus())));
    });
    set(NetworkStatus::ReachableViaWiFi);
    // Losing the network calls neither.
    set(NetworkStatus::NotReachable);
    EXPECT_EQ(calls, (std::vector<std::string>{"main 1", "car 1"}));
    EXPECT_EQ(posted_.size(), 4u);
}

}  // namespace
