/*
 * Binds the base client to the "api_host" setting and shares one instance, returned as a
 * shared_ptr so callers can keep it alive.
 */
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"

#include <mutex>
#include <utility>

ZKXAPIorbelinAPIManager::ZKXAPIorbelinAPIManager()
    : ZKXorbelinAPIManager("api_host", std::chrono::seconds(0)) {}

std::shared_ptr<ZKXAPIorbelinAPIManager> ZKXAPIorbelinAPIManager::sharedInstance() {
    return platform::SharedInstance<ZKXAPIorbelinAPIManager>::get(
        [] { return std::make_shared<ZKXAPIorbelinAPIManager>(); });
}
