/*
 * Checks two guards on callbacks that may outlive their purpose. Cancelable wraps a callable and
 * turns it off for every copy of the handle, waiting for a call in progress on another thread but
 * not for one on its own. bindWeak ties a callable to an object's lifetime without extending it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Cancelable.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using platformtest::waitFor;

TEST(Cancelable, WrappedWorkRunsUntilAnyCopyIsCancelled) {
    platform::Cancelable handle;
    int sum = 0;
    auto add = handle.wrap([&](int n) { sum += n; });
    add(2);
    platform::Cancelable copy = handle;
    copy.cancel();
    add(40);
    EXPECT_EQ(sum, 2);
    EXPECT_TRUE(handle.isCancelled());
}

TEST(Cancelable, CancelWaitsForACallRunningOnAnotherThread) {
    platform::Cancelable handle;
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> callEnded{false};
    std::thread caller(handle.wrap([&] {
        entered = true;
        EXPECT_TRUE(waitFor([&] { return release.load(); }));
        callEnded = true;
    }));
    ASSERT_TRUE(waitFor([&] { return entered.load(); }));

    std::atomic<bool> endedBeforeCancelReturned{false};
    std::thread canceller([&] {
        handle.cancel();
        // Read straight after cancel() returns: had it not waited, the wrapped call could still be
        // short of setting callEnded.
        endedBeforeCancelReturned = callEnded.load();
    });
    // The canceller is inside cancel() once the flag shows; only then let the call finish.
    ASSERT_TRUE(waitFor([&] { return handle.isCancelled(); }));
    release = true;
    canceller.join();
    caller.join();
    EXPECT_TRUE(endedBeforeCancelReturned.load());
}

TEST(Cancelable, CancelFromInsideTheWrappedCallDoesNotWaitForItself) {
    platform::Cancelable handle;
    int calls = 0;
    auto once = handle.wrap([&] {
        ++calls;
        handle.cancel();
    });
    once();
    // Getting here shows that cancelling from within did not deadlock; the second call must then
    // do nothing.
    once();
    EXPECT_EQ(calls, 1);
}

struct Target {
    int total = 0;
    void add(int n) { total += n; }
};

TEST(BindWeak, CallsTheTargetOnlyWhileItExists) {
    auto target = std::make_shared<Target>();
    auto byMember = platform::bindWeak(std::weak_ptr<Target>(target), &Target::add);
    auto byLambda =
        platform::bindWeak(std::weak_ptr<Target>(target), [](Target& t, int n) { t.add(n * 10); });
    byMember(1);
    byLambda(2);
    // 1 from the member plus 2 * 10 from the lambda.
    EXPECT_EQ(target->total, 21);

    std::weak_ptr<Target> watch = target;
    target.reset();
    EXPECT_TRUE(watch.expired());  // the bound callables do not keep it alive
    // With the target gone, both calls must quietly do nothing.
    byMember(1);
    byLambda(2);
}

}  // namespace
