// A page's batches of input reach the application in the order the page numbered them, whichever
// connection is served first.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/web/InputOrder.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;

// What was delivered, by "<page><number>".
class Deliveries {
public:
    // The name is put together now but recorded when the returned function runs, perhaps on
    // another thread. The function keeps a plain pointer to this object, which must outlive it.
    std::function<void()> of(const std::string& page, std::uint64_t number) {
        return [this, name = page + std::to_string(number)] {
            std::lock_guard lock(mutex_);
            names_.push_back(name);
        };
    }
    // Returns a copy made under the lock, so a caller can compare it while other threads go on
    // recording.
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

TEST(InputOrder, APagesBatchesPassInTheirOrderWhicheverArrivesFirst) {
    const std::vector<std::vector<std::uint64_t>> arrivals = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}, {3, 2, 1}};
    for (const auto& arrival : arrivals) {
        SCOPED_TRACE(testing::PrintToString(arrival));
        // Numbering starts again at 1 for each arrival, hence a new order. The long patience lets
        // a batch through by its turn and not by running out of time.
        web::InputOrder order(platform::RunLoop::scaledTimeout(10s));
        Deliveries deliveries;
        std::vector<std::thread> connections;
        for (std::uint64_t number : arrival) {
            // pass() blocks until the batch's turn comes, so each call needs a thread of its own.
            // `number` is copied, because the loop variable is gone by the next round.
            connections.emplace_back([&, number] { order.pass("a", number, deliveries.of("a", number)); });
            // The batch is through or waits before the next one arrives.
            const auto arrived = connections.size();
            // For 3, 1, 2 the sums are 0 + 1 while 3 waits, 1 + 1 once 1 is through, and 3 + 0
            // after 2 has let 3 go.
            ASSERT_TRUE(platformtest::waitFor(
                [&] { return deliveries.names().size() + order.waiting() == arrived; }));
        }
        for (auto& connection : connections) connection.join();
        EXPECT_EQ(deliveries.names(), (std::vector<std::string>{"a1", "a2", "a3"}));
        EXPECT_EQ(order.waiting(), 0u);
    }
}

TEST(InputOrder, PagesWaitOnlyForTheirOwnBatchesAndALostOneOnlyForThePatience) {
    // Outlives the block below, so the last list still begins with the four entries made there.
    Deliveries deliveries;
    {
        web::InputOrder order(platform::RunLoop::scaledTimeout(10s));
        std::thread second([&] { order.pass("a", 2, deliveries.of("a", 2)); });
        // Makes sure that batch 2 of page a is really waiting; otherwise page b might pass before
        // there was anything to hold it up.
        ASSERT_TRUE(platformtest::waitFor([&] { return order.waiting() == 1; }));
        order.pass("b", 1, deliveries.of("b", 1));
        order.pass("b", 2, deliveries.of("b", 2));
        EXPECT_EQ(deliveries.names(), (std::vector<std::string>{"b1", "b2"}));
        order.pass("a", 1, deliveries.of("a", 1));
        // Batch 2 is delivered on the other thread, so its entry is certain only after the join.
        second.join();
        EXPECT_EQ(deliveries.names(), (std::vector<std::string>{"b1", "b2", "a1", "a2"}));
    }

    // Batch 1 never comes in time: batch 2 goes after the patience, and batch 1, late, at once.
    web::InputOrder impatient(0ms);
    impatient.pass("c", 2, deliveries.of("c", 2));
    // Its turn has already been passed over, yet it is delivered late and not dropped.
    impatient.pass("c", 1, deliveries.of("c", 1));
    impatient.pass("c", 3, deliveries.of("c", 3));
    EXPECT_EQ(deliveries.names(), (std::vector<std::string>{"b1", "b2", "a1", "a2", "c2", "c1", "c3"}));
}

}  // namespace
