/*
 * Raises a real SIGTERM in the test process and checks that platform::TerminationSignals turns it
 * into a callback on the main queue, then puts the earlier signal disposition back when it is
 * destroyed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "platform/process/TerminationSignals.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"

namespace {

TEST(TerminationSignals, ASignalRunsTheHandlerOnTheMainQueueInsteadOfEndingTheProcess) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    int received = 0;
    bool onMainQueue = false;
    {
        platform::TerminationSignals signals([&](int signal) {
            received = signal;
            onMainQueue = platform::Queue::main().isCurrent();
        });
        // signals must be alive here: SIGTERM's default action would end the test run.
        raise(SIGTERM);
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return received != 0; }, std::chrono::seconds(10)));
    }
    EXPECT_EQ(received, SIGTERM);
    EXPECT_TRUE(onMainQueue);
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
