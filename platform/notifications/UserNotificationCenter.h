#pragma once
// Scheduled user notifications, in place of the phone's user-notification centre: requests with an
// identifier, a body, a sound and a time-interval trigger are added, listed while pending, and
// removed by identifier.
//
// This machine shows no notifications: the centre only keeps the pending requests in memory, each
// stamped with the wall time at which it would fire (read from the process clock when it is added,
// so tests with a VirtualClock can check it). A request added under an identifier already pending
// replaces that request.
//
//     platform::UserNotificationRequest request{.identifier = "daily", .body = "Wake up",
//                                               .timeInterval = 3600};
//     platform::UserNotificationCenter::current()->addNotificationRequest(
//         request, [](std::optional<platform::Error> error) { ... });
//
// Tests install a centre of their own with ScopedReplacementForTesting.
//
// Thread-safe: any thread may add, list and remove. Completions run on the main queue. Nothing here
// throws except std::bad_alloc.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/SharedInstance.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"
#include "platform/runloop/Clock.h"

namespace platform {

struct UserNotificationRequest {
    std::string identifier;
    std::string body;
    // A sound resource of the application; empty for the default sound.
    std::string soundName;
    // The trigger: seconds from the time the request is added.
    double timeInterval = 0;
    bool repeats = false;
    // Set by the centre when the request is added: the first time it fires.
    Clock::WallTime fireDate{};
};

// A notification that was delivered, and the user's answer to it.
struct UserNotification {
    UserNotificationRequest request;
};
struct UserNotificationResponse {
    UserNotification notification;
};

class UserNotificationCenter {
public:
    // Called with no error once the request is pending, or with the reason it was refused.
    using Completion = std::function<void(std::optional<Error> error)>;

    static constexpr const char* kErrorDomain = "UNErrorDomain";

    // The centre in use; the returned pointer keeps it alive while the caller uses it.
    static std::shared_ptr<UserNotificationCenter> current();

    // Refuses (with an error, adding nothing) a time interval that is not positive, and a repeating
    // one under 60 s, as the phone's trigger does.
    void addNotificationRequest(UserNotificationRequest request, Completion completion = nullptr);
    // In the order they were added.
    std::vector<UserNotificationRequest> pendingNotificationRequests() const;
    void removePendingNotificationRequestsWithIdentifiers(const std::vector<std::string>& identifiers);

    // The receiver of the user's answers, held weakly.
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

    // Installs a fresh, empty centre as current() for the life of the guard and restores the previous
    // one afterwards. Guards must end in the reverse order of their creation.
    using ScopedReplacementForTesting = SharedInstance<UserNotificationCenter>::ScopedReplacement;

private:
    mutable std::mutex mutex_;
    std::vector<UserNotificationRequest> pending_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
};

}  // namespace platform
