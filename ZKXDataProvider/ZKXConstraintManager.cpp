/*
 * Passes on the application code name from a delegate that it holds only weakly, so a delegate
 * that has gone counts as none.
 */
#include "ZKXDataProvider/ZKXConstraintManager.h"

ZKXConstraintManager& ZKXConstraintManager::sharedInstance() {
    return *platform::SharedInstance<ZKXConstraintManager>::get(
        [] { return std::make_shared<ZKXConstraintManager>(); });
}

void ZKXConstraintManager::setDelegate(std::weak_ptr<ZKXConstraintDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<ZKXConstraintDelegate> ZKXConstraintManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

std::string ZKXConstraintManager::appCodeName() const {
    if (auto name = appCodeNameIfAny()) return *name;
    executeError();
    return "";
}

std::optional<std::string> ZKXConstraintManager::appCodeNameIfAny() const {
    // The mutex is free again once delegate() returns, so the delegate may call back into this
    // manager without a deadlock.
    if (auto current = delegate()) return current->getAppCodeName();
    return std::nullopt;
}
