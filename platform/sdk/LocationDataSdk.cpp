/*
 * Records each call, then queues the NoData answer on the main queue instead of giving it inside
 * performFetch; an empty completion is skipped.
 */
#include "platform/sdk/LocationDataSdk.h"

#include "platform/runloop/Queue.h"

namespace sdk {

void RecordingLocationDataSdk::initialize(const std::string& key, int environment) {
    recorder_.record("initialize", {{"key", key}, {"environment", environment}});
}

void RecordingLocationDataSdk::performFetch(std::function<void(FetchResult)> completion) {
    recorder_.record("performFetch");
    if (completion) platform::Queue::main().async([completion] { completion(FetchResult::NoData); });
}

}  // namespace sdk
