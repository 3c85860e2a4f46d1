#include "platform/notifications/UserNotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Utils.h"
#include "platform/runloop/Queue.h"

namespace platform {
namespace {

constexpr double kMinimumRepeatInterval = 60;

std::optional<Error> triggerError(const UserNotificationRequest& request) {
    if (!(request.timeInterval > 0)) {
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain, 1,
                                        "time interval must be greater than 0");
    }
    if (request.repeats && request.timeInterval < kMinimumRepeatInterval) {
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain, 1,
                                        "time interval must be at least 60 if repeating");
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
    // The slot is never destroyed: completions on the main queue may still reach the centre while
    // the process exits.
    return SharedInstance<UserNotificationCenter>::get(
        [] { return std::make_shared<UserNotificationCenter>(); });
}

void UserNotificationCenter::addNotificationRequest(UserNotificationRequest request, Completion completion) {
    auto error = triggerError(request);
    if (!error) {
        request.fireDate =
            Clock::current()->wallNow() + std::chrono::duration_cast<Clock::WallTime::duration>(
                                              std::chrono::duration<double>(request.timeInterval));
        std::lock_guard lock(mutex_);
        std::erase_if(pending_,
                      [&](const auto& pending) { return pending.identifier == request.identifier; });
        pending_.push_back(std::move(request));
    }
    if (completion) {
        Queue::main().async(
            [completion = std::move(completion), error = std::move(error)] { completion(error); });
    }
}

std::vector<UserNotificationRequest> UserNotificationCenter::pendingNotificationRequests() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void UserNotificationCenter::removePendingNotificationRequestsWithIdentifiers(
    const std::vector<std::string>& identifiers) {
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const auto& pending) {
        return std::find(identifiers.begin(), identifiers.end(), pending.identifier) != identifiers.end();
    });
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

}  // namespace platform
