/*
 * Hands out one shared manager, made on first demand, and lets a test put another in its place for
 * a while. The slot is read and changed only with the mutex held, and callers get their own shared
 * pointer, so a manager already handed out outlives an exchange.
 */
#include "ZKXDataProvider/ZKXAPIorbelinAPIManager.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ZKXAPIorbelinAPIManager>& sharedSlot() {
    static std::shared_ptr<ZKXAPIorbelinAPIManager> shared;
    return shared;
}

}  // namespace

ZKXAPIorbelinAPIManager::ZKXAPIorbelinAPIManager()
    : ZKXorbelinAPIManager("api_host", std::chrono::seconds(0)) {}

std::shared_ptr<ZKXAPIorbelinAPIManager> ZKXAPIorbelinAPIManager::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    auto& shared = sharedSlot();
    if (!shared) shared = std::make_shared<ZKXAPIorbelinAPIManager>();
    return shared;
}

// An empty `next` clears the slot, and the following sharedInstance() call makes a new manager.
std::shared_ptr<ZKXAPIorbelinAPIManager> ZKXAPIorbelinAPIManager::exchangeShared(
    std::shared_ptr<ZKXAPIorbelinAPIManager> next) {
    std::lock_guard lock(sharedMutex());
    return std::exchange(sharedSlot(), std::move(next));
}

ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting::ScopedSharedInstanceForTesting(
    std::shared_ptr<ZKXAPIorbelinAPIManager> replacement)
    : previous_(exchangeShared(std::move(replacement))) {}

ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting::~ScopedSharedInstanceForTesting() {
    exchangeShared(std::move(previous_));
}
