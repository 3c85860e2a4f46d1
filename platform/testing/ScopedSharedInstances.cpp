#include "platform/testing/ScopedSharedInstances.h"

#include "platform/Log.h"
#include "platform/runloop/RunLoop.h"

namespace platform {
namespace {

// Destructors that fill slots anew, which fill others in turn, end after a few rounds; more means a
// loop.
constexpr int kRounds = 8;

}  // namespace

ScopedSharedInstances::ScopedSharedInstances() {
    auto filled = SharedInstanceSlots::filled();
    for (auto it = filled.rbegin(); it != filled.rend(); ++it) {
        if (auto instance = it->slot->take()) earlier_.emplace_back(it->slot, std::move(instance));
    }
    start_ = mark();
}

ScopedSharedInstances::~ScopedSharedInstances() {
    emptyFilledSince(start_);
    for (auto it = earlier_.rbegin(); it != earlier_.rend(); ++it) it->first->put(std::move(it->second));
}

void ScopedSharedInstances::emptyFilledSince(Mark mark) {
    // Once the queues did not run dry, the rest is not waited for again.
    bool waiting = true;
    for (int round = 0; round < kRounds; ++round) {
        auto filled = SharedInstanceSlots::filled();
        std::erase_if(filled, [mark](const SharedInstanceSlots::Filled& entry) { return entry.fill < mark; });
        if (filled.empty()) return;
        for (auto it = filled.rbegin(); it != filled.rend(); ++it) {
            // Dropped here, outside the slot's lock.
            it->slot->take().reset();
            if (waiting && !RunLoop::runUntilIdle()) {
                log("ScopedSharedInstances: work still running after an instance went");
                waiting = false;
            }
        }
    }
    log("ScopedSharedInstances: slots still filled after %d rounds of emptying", kRounds);
}

}  // namespace platform
