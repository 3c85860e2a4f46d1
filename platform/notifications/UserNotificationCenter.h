#pragma once
// Scheduled user notifications, in place of the phone's user-notification centre: requests with an
// identifier, a body, a sound and a trigger (a time interval, or a weekday and time of the calendar)
// are added, listed while pending, removed by identifier, and delivered when they come due; the
// user's answer to a delivered notification reaches the centre's delegate.
//
//     platform::UserNotificationRequest request{.identifier = "daily", .body = "Wake up",
//                                               .timeInterval = 3600};
//     platform::UserNotificationCenter::current()->addNotificationRequest(
//         request, [](std::optional<platform::Error> error) { ... });
//
// Each request is stamped with the wall time at which it fires (read from the process clock when it
// is added, so tests with a VirtualClock can check it). A request added under an identifier already
// pending replaces that request.
//
// Authorisation: granted unless the user refused it (setAuthorized(false), which tests and the
// executable's option use); while refused, every request is turned down with kNotificationsNotAllowed.
//
// Persistence: the centre of the running application (current()) keeps its pending requests in a JSON
// file of its own (0600, in the documents folder), so that they outlive the process. When it starts,
// requests that came due while the application was closed are dropped and logged (a repeating one
// keeps its later firings). A file that is not one the centre wrote is read as empty and rewritten;
// one of another user, or that others may read or write, is not read (and logged), and the first
// change replaces it. A centre made with the default constructor (tests) keeps nothing on disk.
//
// Delivery: a run-loop timer on the main queue, measured by the process clock, fires at the earliest
// fire date. Due requests leave the pending list (a repeating one moves on by its interval, or to the
// next time its calendar trigger names); a
// delegate that implements willPresentNotification decides whether each is shown
// (UserNotificationCenterDelegate.h); those shown join the delivered list and go to the presenter, if
// one is installed (UserNotificationPresenter.h: the desktop's notifications).
// openDeliveredNotification() is the user's answer: the delegate receives it on the main queue. Each
// delegate operation comes with a completion it must call; one handled without calling it stops a
// debug build and is logged in a release build.
//
// Tests install a centre of their own with ScopedReplacementForTesting. Make centres with make_shared
// (or the factories): delivery holds them weakly.
//
// Thread-safe: any thread may add, list, remove and answer. Completions, delivery and the delegate run
// on the main queue. Nothing here throws except std::bad_alloc.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/SharedInstance.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"
#include "platform/notifications/UserNotificationPresenter.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Timer.h"

namespace platform {

// A calendar trigger: the weekday (1 Sunday to 7 Saturday), hour and minute at which a request fires,
// read in the device's time zone when the fire date is worked out, so that daylight-saving changes
// keep the time of day. Repeating, it fires every week.
struct CalendarTrigger {
    int weekday = 1;
    int hour = 0;
    int minute = 0;

    bool isValid() const;
    // The first such time later than `after`.
    Clock::WallTime nextDateAfter(Clock::WallTime after) const;

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

struct UserNotificationRequest {
    std::string identifier{};
    std::string body{};
    // A sound resource of the application; empty for the default sound.
    std::string soundName{};
    // The trigger: seconds from the time the request is added, unless a calendar trigger is given.
    double timeInterval = 0;
    std::optional<CalendarTrigger> calendarTrigger{};
    bool repeats = false;
    // Set by the centre when the request is added: the first time it fires.
    Clock::WallTime fireDate{};
};

// A notification that was delivered, and the user's answer to it.
struct UserNotification {
    UserNotificationRequest request{};
    // When it was delivered.
    Clock::WallTime date{};
};
struct UserNotificationResponse {
    UserNotification notification;
};

class UserNotificationCenter : public std::enable_shared_from_this<UserNotificationCenter> {
public:
    // Called with no error once the request is pending, or with the reason it was refused.
    using Completion = std::function<void(std::optional<Error> error)>;
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<Error> error)>;

    static constexpr const char* kErrorDomain = "UNErrorDomain";
    static constexpr long kNotificationsNotAllowed = 1;
    static constexpr long kInvalidTrigger = 100;
    // The file of the running application's pending requests, in Paths::documents().
    static constexpr const char* kStoreFileName = "PendingNotifications.json";

    // A centre that keeps nothing on disk.
    UserNotificationCenter() = default;
    // A centre that keeps its pending requests in `file`, read now (see Persistence above).
    static std::shared_ptr<UserNotificationCenter> withStoreFile(std::filesystem::path file);

    // The centre in use (made on first use with the store file in Paths::documents()); the returned
    // pointer keeps it alive while the caller uses it.
    static std::shared_ptr<UserNotificationCenter> current();

    // Answers whether notifications are allowed, on the main queue; `options` (badge, sound, alert
    // flags) are recorded.
    void requestAuthorizationWithOptions(unsigned options, AuthorizationCompletion completion);
    unsigned requestedAuthorizationOptions() const;
    bool isAuthorized() const;
    void setAuthorized(bool authorized);

    // Refuses (with an error, adding nothing) while not authorised, and a time interval that is not
    // positive or a repeating one under 60 s, as the phone's trigger does, or a calendar trigger out
    // of range.
    void addNotificationRequest(UserNotificationRequest request, Completion completion = nullptr);
    // In the order they were added.
    std::vector<UserNotificationRequest> pendingNotificationRequests() const;
    void removePendingNotificationRequestsWithIdentifiers(const std::vector<std::string>& identifiers);

    // The notifications delivered and not yet answered, oldest first.
    std::vector<UserNotification> deliveredNotifications() const;
    // The user opened the delivered notification `identifier` (the latest of that identifier): it
    // leaves the delivered list and the delegate receives the response. False, and nothing happens,
    // when no delivered notification has that identifier.
    bool openDeliveredNotification(const std::string& identifier);

    // The receiver of the user's answers, held weakly.
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;
    // Shows what is delivered from now on; none shows nothing.
    void setPresenter(std::shared_ptr<UserNotificationPresenter> presenter);

    // Installs a fresh, empty centre as current() for the life of the guard and restores the previous
    // one afterwards. Guards must end in the reverse order of their creation.
    using ScopedReplacementForTesting = SharedInstance<UserNotificationCenter>::ScopedReplacement;

private:
    void load();
    // Writes the pending requests to the store file, if any. Called with mutex_ held.
    void saveLocked() const;
    // Sets the delivery timer for the earliest fire date; main queue only (armSoon() from elsewhere).
    void arm();
    void armSoon();
    void deliverDueRequests();
    // Keeps a delivered notification for the user's answer and hands it to the presenter.
    void show(const UserNotification& notification);
    void answer(const UserNotification& notification);

    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> storeFile_;
    bool authorized_ = true;
    unsigned requestedOptions_ = 0;
    std::vector<UserNotificationRequest> pending_;
    std::vector<UserNotification> delivered_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
    std::shared_ptr<UserNotificationPresenter> presenter_;
    // Main queue only.
    Timer deliveryTimer_;
};

}  // namespace platform
