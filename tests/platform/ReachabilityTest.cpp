// The reachability monitor: the status from the kernel's default routes, the
// blocks and the change notification (with the fake network state), and the
// kernel's own changes inside a network namespace of the test's own.

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/network/ChosenNetworkState.h"
#include "platform/network/KernelNetworkState.h"
#include "platform/network/Reachability.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::KernelNetworkState;
using platform::NetworkStatus;
using platform::Reachability;

// Hands made-up route tables to the static statusOf, so the machine's own network plays no part. A
// route is an interface name, whether that interface is up, and its metric.
TEST(KernelNetworkState, TheDefaultRouteWithTheLowestMetricThroughAnInterfaceThatIsUpCounts) {
    using Route = KernelNetworkState::DefaultRoute;
    struct Case {
        const char* name;
        std::vector<Route> routes;
        NetworkStatus status;
    };
    // The interface name decides the kind: eth0 and wlp2s0 count as WiFi, wwan0 and ppp0 as WWAN.
    // The metric decides only among interfaces that are up: 600 on wlan0 beats 700 on wwan0, but
    // in the last row wlan0 is down, so its 100 is passed over and wwan0 answers.
    const Case cases[] = {
        {"no default route", {}, NetworkStatus::NotReachable},
        {"wired", {{"eth0", true, 0}}, NetworkStatus::ReachableViaWiFi},
        {"wireless", {{"wlp2s0", true, 100}}, NetworkStatus::ReachableViaWiFi},
        {"mobile", {{"wwan0", true, 0}}, NetworkStatus::ReachableViaWWAN},
        {"dial-up", {{"ppp0", true, 0}}, NetworkStatus::ReachableViaWWAN},
        {"interface down", {{"eth0", false, 0}}, NetworkStatus::NotReachable},
        {"lowest metric wins", {{"wwan0", true, 700}, {"wlan0", true, 600}}, NetworkStatus::ReachableViaWiFi},
        {"the other is down", {{"wlan0", false, 100}, {"wwan0", true, 700}}, NetworkStatus::ReachableViaWWAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KernelNetworkState::statusOf(c.routes), c.status);
    }
}

TEST(KernelNetworkState, ReadsTheMachinesRoutes) {
    // Whatever this machine has, the status follows from the routes read.
    EXPECT_EQ(KernelNetworkState().status(),
              KernelNetworkState::statusOf(KernelNetworkState::defaultRoutes()));
}

// Runs `arguments` to its end; false when it fails to start or to finish in time.
bool run(const std::vector<std::string>& arguments, const zkxtest::TempDir& dir) {
    zkxtest::ChildProcess program(arguments, dir / "commands.log");
    // True once the program has ended, whatever its exit code. A command that ip refuses shows up
    // in the caller, where the wait for the step's status runs out.
    return platformtest::waitFor([&] { return !program.running(); });
}

// Run by the next test inside a network namespace of its own (the variable
// says so): creates interfaces and routes there and follows the status.
TEST(KernelNetworkState, InsideANamespaceOfItsOwn) {
    // An ordinary run of the whole binary stops here; otherwise the commands below would change
    // the machine's real interfaces and routes.
    if (!std::getenv("ZKX_TEST_IN_NETWORK_NAMESPACE")) GTEST_SKIP() << "run by FollowsTheKernelsChanges";
    zkxtest::TempDir dir;
    KernelNetworkState state;
    std::atomic<int> changes{0};
    // Observing starts before the first command, so no change that the steps cause goes uncounted.
    auto observation = state.observe([&] { ++changes; });
    // A new network namespace holds only a loopback interface and no routes.
    EXPECT_EQ(state.status(), NetworkStatus::NotReachable);

    struct Step {
        std::vector<std::vector<std::string>> commands;
        NetworkStatus status;
    };
    // The steps build on each other. A veth interface carries traffic only when both its ends are
    // up, hence the peers. The names wlan0 and wwan0 matter, since the status is read from them.
    // In the second step wlan0's route has no metric given and so ranks before wwan0's 10; WWAN
    // wins only once that route is deleted.
    const Step steps[] = {
        {{{"ip", "link", "add", "wlan0", "type", "veth", "peer", "name", "peer0"},
          {"ip", "link", "set", "peer0", "up"},
          {"ip", "link", "set", "wlan0", "up"},
          {"ip", "route", "add", "default", "dev", "wlan0"}},
         NetworkStatus::ReachableViaWiFi},
        {{{"ip", "link", "add", "wwan0", "type", "veth", "peer", "name", "peer1"},
          {"ip", "link", "set", "peer1", "up"},
          {"ip", "link", "set", "wwan0", "up"},
          {"ip", "route", "add", "default", "dev", "wwan0", "metric", "10"},
          {"ip", "route", "del", "default", "dev", "wlan0"}},
         NetworkStatus::ReachableViaWWAN},
        {{{"ip", "link", "set", "wwan0", "down"}}, NetworkStatus::NotReachable},
    };
    for (const auto& step : steps) {
        // Taken before the commands run, so a change reported while they are still running counts
        // for this step.
        const int before = changes;
        for (const auto& command : step.commands) ASSERT_TRUE(run(command, dir));
        // Both halves are needed: the right status alone would not show that the observer was
        // called, and a call alone may come from an intermediate command.
        ASSERT_TRUE(platformtest::waitFor([&] { return changes > before && state.status() == step.status; }))
            << static_cast<int>(state.status());
    }
}

// Starts this same binary again under unshare, with a filter that picks the test above, and judges
// it by its log. Skips where the tools or the rights are missing.
TEST(KernelNetworkState, FollowsTheKernelsChanges) {
    const auto unshare = zkxtest::ChildProcess::findProgram("unshare");
    const auto ip = zkxtest::ChildProcess::findProgram("ip");
    if (!unshare || !ip) GTEST_SKIP() << "needs unshare (util-linux) and ip (iproute2)";
    zkxtest::TempDir dir;
    {
        // The program true prints nothing, so whatever lands in the log is unshare's complaint.
        zkxtest::ChildProcess probe({unshare->string(), "--net", "true"}, dir / "probe.log");
        ASSERT_TRUE(platformtest::waitFor([&] { return !probe.running(); }));
    }
    if (std::ifstream(dir / "probe.log").peek() != std::ifstream::traits_type::eof())
        GTEST_SKIP() << "no network namespaces here";
    // Resolved here because the path is opened by unshare in the end, and for that process
    // /proc/self/exe would be unshare itself.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    {
        zkxtest::ChildProcess inner({"env", "ZKX_TEST_IN_NETWORK_NAMESPACE=1", unshare->string(), "--net",
                                     self, "--gtest_filter=KernelNetworkState.InsideANamespaceOfItsOwn"},
                                    dir / "inner.log");
        ASSERT_TRUE(platformtest::waitFor([&] { return !inner.running(); }));
    }
    std::ifstream in(dir / "inner.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Making the namespace can succeed while a command inside it is still refused.
    if (log.find("Operation not permitted") != std::string::npos) GTEST_SKIP() << log;
    // The count matters: had the inner test been skipped or the filter matched nothing, gtest
    // would print 0 tests as passed.
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

class ReachabilityTest : public ::testing::Test {
protected:
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    // Declared after network_, which it takes, and so destroyed before it.
    platform::ScopedNetworkStateForTesting scoped_{network_};
};

TEST_F(ReachabilityTest, ChangesCallTheBlocksOnTheMonitorsQueueThenPostTheNotificationOnMain) {
    auto monitor = Reachability::reachabilityForInternetConnection();
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_TRUE(monitor->isReachableViaWiFi());
    platformtest::Record calls;
    // Makes a block that notes its name, the queue it runs on and the status as a number: 0 not
    // reachable, 1 WiFi, 2 WWAN. The name is captured by value because the parameter is gone when
    // the block runs.
    auto record = [&](const char* what) {
        return [&calls, what](Reachability& reachability) {
            calls.add(std::string(what) + " on " + platform::Queue::currentLabel() + " " +
                      std::to_string(static_cast<int>(reachability.currentReachabilityStatus())));
        };
    };
    monitor->setReachableBlock(record("reachable"));
    monitor->setUnreachableBlock(record("unreachable"));
    std::vector<std::shared_ptr<Reachability>> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Reachability::kChangedNotification, [&](const platform::Notification& notification) {
            // The vector needs no lock: it is filled on main, which runs only inside the loop
            // calls below.
            EXPECT_TRUE(platform::Queue::main().isCurrent());
            posted.push_back(std::any_cast<std::shared_ptr<Reachability>>(notification.object));
        });

    // Nothing before the notifier starts.
    network_->set(NetworkStatus::NotReachable);
    // Back to the status the monitor began with, so that NotReachable, the first one set after the
    // start, is a change again.
    network_->set(NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(monitor->startNotifier());
    // A second start also answers true but must not observe twice, or calls would hold six entries
    // instead of three.
    EXPECT_TRUE(monitor->startNotifier());
    for (const auto status :
         {NetworkStatus::NotReachable, NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWWAN}) {
        network_->set(status);
        // Still the old size although the status is already set: the post needs the main queue,
        // which runs only in the next line.
        const size_t expected = posted.size() + 1;
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return posted.size() == expected; }, 10s));
    }
    // No wait is needed, since the blocks run before the post and three posts have arrived.
    EXPECT_EQ(calls.items(), (std::vector<std::string>{"unreachable on com.calderwood.reachability 0",
                                                       "reachable on com.calderwood.reachability 1",
                                                       "reachable on com.calderwood.reachability 2"}));
    for (const auto& object : posted) EXPECT_EQ(object, monitor);
    EXPECT_TRUE(monitor->isReachableViaWWAN());

    monitor->stopNotifier();
    network_->set(NetworkStatus::NotReachable);
    // Lets a late call or post arrive before the counts are compared.
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(calls.items().size(), 3u);
    EXPECT_EQ(posted.size(), 3u);
}

// A run's script turns the network off and on: the monitor over the chosen state follows the
// machine's until a status is chosen, then the chosen ones only.
TEST(ChosenNetworkState, AMonitorFollowsTheMachinesStatusUntilOneIsChosen) {
    auto machine = std::make_shared<zkxtest::FakeNetworkState>();
    auto chosen = std::make_shared<platform::ChosenNetworkState>(machine);
    platform::ScopedNetworkStateForTesting scoped(chosen);
    auto monitor = Reachability::reachabilityForInternetConnection();
    std::vector<int> statuses;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Reachability::kChangedNotification, [&](const platform::Notification&) {
            statuses.push_back(static_cast<int>(monitor->currentReachabilityStatus()));
        });
    ASSERT_TRUE(monitor->startNotifier());
    // Waits for the count, then drains the queues so that a surplus notification is recorded too
    // and spoils a later comparison.
    auto expect = [&](std::size_t count) {
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return statuses.size() == count; }, 10s));
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    };
    machine->set(NetworkStatus::ReachableViaWWAN);
    expect(1);
    chosen->choose(NetworkStatus::NotReachable);
    expect(2);
    // The machine's changes no longer count; choosing the status it has already changes nothing.
    machine->set(NetworkStatus::ReachableViaWiFi);
    chosen->choose(NetworkStatus::NotReachable);
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    chosen->choose(NetworkStatus::ReachableViaWiFi);
    expect(3);
    // 2 came from the machine, 0 and 1 were chosen. The machine's WiFi and the repeated
    // NotReachable left no entry.
    EXPECT_EQ(statuses, (std::vector<int>{2, 0, 1}));
}

TEST(ChosenNetworkState, AMonitorOverItAnswersTheNamedStatusAndNeverChanges) {
    struct Case {
        const char* name;
        NetworkStatus status;
        bool reachable;
        bool viaWiFi;
    };
    const Case cases[] = {
        {"none", NetworkStatus::NotReachable, false, false},
        {"wifi", NetworkStatus::ReachableViaWiFi, true, true},
        {"cellular", NetworkStatus::ReachableViaWWAN, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = platform::ChosenNetworkState::statusNamed(c.name);
        // Also guards the dereference below: an empty optional equals no status.
        ASSERT_EQ(status, c.status);
        platform::ScopedNetworkStateForTesting fixed(std::make_shared<platform::ChosenNetworkState>(*status));
        auto monitor = Reachability::reachabilityForInternetConnection();
        EXPECT_TRUE(monitor->startNotifier());
        EXPECT_EQ(monitor->currentReachabilityStatus(), c.status);
        EXPECT_EQ(monitor->isReachable(), c.reachable);
        EXPECT_EQ(monitor->isReachableViaWiFi(), c.viaWiFi);
    }
    // Names match exactly: other case, a trailing blank or an unknown word gives no status.
    for (const char* other : {"", "WIFI", "ethernet", "wifi "}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(platform::ChosenNetworkState::statusNamed(other));
    }
}

}  // namespace
