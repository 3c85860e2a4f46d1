/*
 * Runs the library's state work on one serial queue, wrapping each piece so that whatever it
 * throws ends in the log.
 */
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"

#include <exception>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2Log.h"

CWCrossSelling2QueueManager::CWCrossSelling2QueueManager() : csQueue_(platform::Queue::serial(kQueueLabel)) {}

std::shared_ptr<CWCrossSelling2QueueManager> CWCrossSelling2QueueManager::sharedInstance() {
    return platform::SharedInstance<CWCrossSelling2QueueManager>::get(
        [] { return std::make_shared<CWCrossSelling2QueueManager>(); });
}

void CWCrossSelling2QueueManager::executeBlockInCWCSQueue(std::function<void()> work) const {
    // The wrapper takes over `work` by move, because it runs after this call may have returned.
    csQueue_.async([work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& exception) {
            CWCS_LOG("Exception : %s", exception.what());
        } catch (...) {
            // Something thrown that is no std::exception has no what() to log.
            CWCS_LOG("Exception : %s", "of unknown type");
        }
    });
}
