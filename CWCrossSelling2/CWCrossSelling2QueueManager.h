#pragma once
// The cross-selling library's serial queue "com.calderwood.cs2": every piece of the library's state
// work runs on it, one at a time and in the order handed over.
//
// executeBlockInCWCSQueue guards each piece of work: an exception it throws is caught, written to
// the library's log ("Exception : <what>") while logging is on, and goes no further; the queue goes
// on with the next piece.
//
// Thread-safe: any thread may hand work over. The shared instance lives for the process; tests
// replace it with ScopedSharedInstanceForTesting. Throws std::system_error when the queue's thread
// cannot be started, and std::bad_alloc.

#include <functional>
#include <memory>

#include "platform/SharedInstance.h"
#include "platform/runloop/Queue.h"

class CWCrossSelling2QueueManager {
public:
    static constexpr const char* kQueueLabel = "com.calderwood.cs2";

    CWCrossSelling2QueueManager();

    static std::shared_ptr<CWCrossSelling2QueueManager> sharedInstance();

    const platform::Queue& csQueue() const noexcept { return csQueue_; }

    // Runs `work` later on the library's queue, guarded as said above.
    void executeBlockInCWCSQueue(std::function<void()> work) const;

    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<CWCrossSelling2QueueManager>::ScopedReplacement;

private:
    platform::Queue csQueue_;
};
