#include "ZKXDataProvider/ZKXConstraintManager.h"

#include <utility>

ZKXConstraintManager& ZKXConstraintManager::sharedInstance() {
    static ZKXConstraintManager* shared = new ZKXConstraintManager();  // never destroyed
    return *shared;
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
    if (auto answering = delegate()) return answering->getAppCodeName();
    executeError();
    return {};
}
