/*
 * Keeps one list of filled slots, in fill order, for every SharedInstance type, guarded by a
 * single mutex. Emptying a slot leaves the counter alone, so a fill number is not reused.
 */
#include "platform/SharedInstance.h"

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<SharedInstanceSlots::Filled> filled;
    std::uint64_t fills = 0;
};

// Never destroyed: slots are still emptied while the process exits.
Registry& registry() {
    static auto* registry = new Registry;
    return *registry;
}

void forget(std::vector<SharedInstanceSlots::Filled>& filled, const SharedInstanceSlots::Slot& slot) {
    std::erase_if(filled, [&](const SharedInstanceSlots::Filled& entry) { return entry.slot == &slot; });
}

}  // namespace

std::vector<SharedInstanceSlots::Filled> SharedInstanceSlots::filled() {
    std::lock_guard lock(registry().mutex);
    // A copy, so the caller can empty slots while walking it.
    return registry().filled;
}

std::uint64_t SharedInstanceSlots::fillCount() {
    std::lock_guard lock(registry().mutex);
    return registry().fills;
}

void SharedInstanceSlots::noteFilled(const Slot& slot) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Refilling moves a slot to the end: with A 0 and B 1, refilling A gives B 1, A 2.
    forget(r.filled, slot);
    r.filled.push_back({&slot, r.fills++});
}

void SharedInstanceSlots::noteEmptied(const Slot& slot) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    forget(r.filled, slot);
}

}  // namespace platform
