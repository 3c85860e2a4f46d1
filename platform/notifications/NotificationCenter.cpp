/*
 * Delivers a posted notification synchronously to the observers registered under its name.
 * addObserver puts an Entry in the Registry and hands the same Entry to a Token; post copies the
 * list under the mutex and calls the handlers without it. The guard in an Entry settles the race
 * between a delivery and a removal.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/runloop/RunCatching.h"

namespace platform {

struct NotificationCenter::Entry {
    Handler handler;
    Cancelable guard;
};

struct NotificationCenter::Registry {
    std::mutex mutex;
    // Per name, the observers in registration order.
    std::map<std::string, std::vector<std::shared_ptr<Entry>>, std::less<>> observers;
};

NotificationCenter::Token::Token(std::weak_ptr<Registry> registry, std::shared_ptr<Entry> entry)
    : registry_(std::move(registry)), entry_(std::move(entry)) {}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        // The observer held so far is removed before the new one is taken over.
        reset();
        registry_ = std::move(other.registry_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void NotificationCenter::Token::reset() noexcept {
    if (!entry_) return;
    // The mutex is released at the end of this block, before the wait below: a handler in flight
    // may need it to add or remove an observer. With the centre gone there is no list to clean,
    // but the guard is still cancelled.
    if (auto registry = registry_.lock()) {
        std::lock_guard lock(registry->mutex);
        for (auto it = registry->observers.begin(); it != registry->observers.end(); ++it) {
            auto& list = it->second;
            auto found = std::find(list.begin(), list.end(), entry_);
            if (found == list.end()) continue;
            list.erase(found);
            // Erasing the name invalidates the iterator, so the loop must end after it.
            if (list.empty()) registry->observers.erase(it);
            break;
        }
    }
    // Waits for a delivery in flight on another thread; later deliveries skip the entry.
    entry_->guard.cancel();
    entry_.reset();
    registry_.reset();
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    return *SharedInstance<NotificationCenter>::get([] { return std::make_shared<NotificationCenter>(); });
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), {}});
    std::lock_guard lock(registry_->mutex);
    registry_->observers[std::move(name)].push_back(entry);
    return Token(registry_, std::move(entry));
}

void NotificationCenter::post(const std::string& name, nlohmann::json userInfo, std::any object) const {
    std::vector<std::shared_ptr<Entry>> observers;
    {
        std::lock_guard lock(registry_->mutex);
        auto found = registry_->observers.find(name);
        if (found == registry_->observers.end()) return;
        observers = found->second;
    }
    const Notification notification{name, std::move(userInfo), std::move(object)};
    for (const auto& entry : observers) {
        // An entry removed since the copy was made has a cancelled guard and is skipped.
        Cancelable::Scope scope(entry->guard);
        if (scope) runCatching(name.c_str(), [&] { entry->handler(notification); });
    }
}

}  // namespace platform
