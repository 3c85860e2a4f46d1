#pragma once
// For tests: every shared-instance slot (platform/SharedInstance.h) is empty while the guard lives, so
// that the first use makes a new instance; at its end each slot filled meanwhile is emptied, the last
// filled first, and the slots get back what they held before.
//
//     platform::ScopedSharedInstances shared;
//     Manager::ScopedSharedInstanceForTesting fake;  // a fake in one slot
//     Other::sharedInstance();                       // a new instance in another
//     // at the end: the other instance goes, then the fake, then the earlier instances come back
//
// Each instance is dropped on the guard's thread outside every lock, so a destructor that joins its
// threads never waits on one that waits for a slot; then the run loop runs until every queue is idle,
// so the work an instance left behind, which may hold the last reference to it and to its threads,
// ends before the instances it uses go. A slot filled on the way (an instance's destructor calling a
// shared instance) is emptied too.
//
// Guards nest. Main thread only: create it before, and destroy it after, every thread that uses the
// instances of its scope is done with them.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/SharedInstance.h"

namespace platform {

class ScopedSharedInstances {
public:
    ScopedSharedInstances();
    ~ScopedSharedInstances();
    ScopedSharedInstances(const ScopedSharedInstances&) = delete;
    ScopedSharedInstances& operator=(const ScopedSharedInstances&) = delete;

    // A point in the order the slots fill in.
    using Mark = std::uint64_t;
    static Mark mark() { return SharedInstanceSlots::fillCount(); }
    // Empties, as the guard's end does, every slot filled after `mark`; those filled before keep
    // their instances.
    static void emptyFilledSince(Mark mark);

private:
    Mark start_;
    // What the slots held before, the last filled first.
    std::vector<std::pair<const SharedInstanceSlots::Slot*, std::shared_ptr<void>>> earlier_;
};

}  // namespace platform
