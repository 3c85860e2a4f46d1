/*
 * Schedules local notifications: requests wait in pending_ until their wall-clock fire date, then
 * go to the presenter, after the delegate has been asked if it wants to be. Shown ones stay in
 * delivered_ until the user opens them or newer ones push them out. One timer on the main queue
 * serves all requests: arm sets it for the earliest date, and deliverDueRequests takes what is due
 * and arms again. Changes to pending_ are written to the store file, if there is one, and load
 * reads them back. mutex_ guards this state and is released before the delegate, the presenter or
 * a completion runs.
 */
#include "platform/notifications/UserNotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Paths.h"
#include "platform/text/BoundedJson.h"

namespace platform {
namespace {

using nlohmann::json;

constexpr double kMinimumRepeatInterval = 60;
// Delivered notifications kept for the user's answer; older ones are forgotten.
constexpr std::size_t kMaximumDelivered = 64;

// Gives the reason a request cannot be added, or nullopt when it can. Authorization comes first,
// so an unauthorized request with a bad trigger reports kNotificationsNotAllowed. parseStore
// passes true to check the trigger alone.
std::optional<Error> refusal(const UserNotificationRequest& request, bool authorized) {
    if (!authorized) {
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain,
                                        UserNotificationCenter::kNotificationsNotAllowed,
                                        "Notifications are not allowed for this application");
    }
    if (request.calendarTrigger) {
        // A calendar trigger decides alone: the interval rules below are not applied to it.
        if (request.calendarTrigger->isValid()) return std::nullopt;
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain,
                                        UserNotificationCenter::kInvalidTrigger,
                                        "calendar trigger out of range");
    }
    // Written as a negation so that NaN, which compares false, is refused along with 0 and
    // negative values.
    if (!(request.timeInterval > 0)) {
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain,
                                        UserNotificationCenter::kInvalidTrigger,
                                        "time interval must be greater than 0");
    }
    // A repeating 59.9 is refused and 60 accepted, while a one-shot 5 passes. The minimum also
    // keeps the period that moveRepeatingPast divides by above zero.
    if (request.repeats && request.timeInterval < kMinimumRepeatInterval) {
        return ::Utils::errorWithDomain(UserNotificationCenter::kErrorDomain,
                                        UserNotificationCenter::kInvalidTrigger,
                                        "time interval must be at least 60 if repeating");
    }
    return std::nullopt;
}

Clock::WallTime::duration wallDuration(double seconds) {
    return std::chrono::duration_cast<Clock::WallTime::duration>(Clock::fromSeconds(seconds));
}

// The first time the request fires when added at `now`.
Clock::WallTime firstFireDate(const UserNotificationRequest& request, Clock::WallTime now) {
    if (request.calendarTrigger) return request.calendarTrigger->nextDateAfter(now);
    return now + wallDuration(request.timeInterval);
}

// Moves a repeating request's fire date to its first firing after `now`.
void moveRepeatingPast(UserNotificationRequest& request, Clock::WallTime now) {
    if (request.calendarTrigger) {
        request.fireDate = request.calendarTrigger->nextDateAfter(now);
        return;
    }
    const auto period = wallDuration(request.timeInterval);
    // Whole periods are added, so the firings keep their phase. With a date of 100 s, a period of
    // 60 s and now at 250 s, 150 / 60 gives 2, plus 1 is 3, and the date becomes 280 s. When now
    // equals the date, the result is one period later. Callers pass a date that is not after now.
    request.fireDate += ((now - request.fireDate) / period + 1) * period;
}

json storeJson(const std::vector<UserNotificationRequest>& requests) {
    auto list = json::array();
    for (const auto& request : requests) {
        json entry = {
            {"identifier", request.identifier},
            {"body", request.body},
            {"sound", request.soundName},
            {"interval", request.timeInterval},
            {"repeats", request.repeats},
            {"fire_date", std::chrono::duration<double>(request.fireDate.time_since_epoch()).count()}};
        if (const auto& calendar = request.calendarTrigger) {
            entry["calendar"] = {
                {"weekday", calendar->weekday}, {"hour", calendar->hour}, {"minute", calendar->minute}};
        }
        list.push_back(std::move(entry));
    }
    return {{"requests", std::move(list)}};
}

// The calendar trigger of a stored request; none when the entry's "calendar" is not one.
std::optional<CalendarTrigger> parseCalendar(const json& calendar) {
    if (!calendar.is_object()) return std::nullopt;
    int parts[3] = {};
    const char* names[] = {"weekday", "hour", "minute"};
    for (int i = 0; i < 3; ++i) {
        const auto part = calendar.find(names[i]);
        if (part == calendar.end() || !part->is_number_integer()) return std::nullopt;
        const auto value = part->get<std::int64_t>();
        // A coarse bound that makes the narrowing to int exact. The tighter ranges, such as 23 for
        // the hour, are checked by isValid when parseStore calls refusal.
        if (value < 0 || value > 59) return std::nullopt;
        parts[i] = static_cast<int>(value);
    }
    return CalendarTrigger{.weekday = parts[0], .hour = parts[1], .minute = parts[2]};
}

// The requests of a store file; none when it is not one the centre wrote.
std::optional<std::vector<UserNotificationRequest>> parseStore(std::string_view text) {
    const auto document = parseBoundedJson(text);
    if (!document || !document->is_object() || !document->contains("requests") ||
        !(*document)["requests"].is_array()) {
        return std::nullopt;
    }
    std::vector<UserNotificationRequest> requests;
    // One bad entry rejects the whole file, so the caller gets the full list or none.
    for (const auto& entry : (*document)["requests"]) {
        if (!entry.is_object()) return std::nullopt;
        const auto identifier = entry.find("identifier");
        const auto body = entry.find("body");
        const auto sound = entry.find("sound");
        const auto interval = entry.find("interval");
        const auto repeats = entry.find("repeats");
        const auto fireDate = entry.find("fire_date");
        if (identifier == entry.end() || !identifier->is_string() || body == entry.end() ||
            !body->is_string() || sound == entry.end() || !sound->is_string() || interval == entry.end() ||
            !interval->is_number() || repeats == entry.end() || !repeats->is_boolean() ||
            fireDate == entry.end() || !fireDate->is_number() || !std::isfinite(fireDate->get<double>())) {
            return std::nullopt;
        }
        UserNotificationRequest request{.identifier = identifier->get<std::string>(),
                                        .body = body->get<std::string>(),
                                        .soundName = sound->get<std::string>(),
                                        .timeInterval = interval->get<double>(),
                                        .repeats = repeats->get<bool>()};
        // A malformed calendar is not ignored: without it the entry would pass as an interval
        // request and repeat at the wrong times.
        if (const auto calendar = entry.find("calendar"); calendar != entry.end()) {
            request.calendarTrigger = parseCalendar(*calendar);
            if (!request.calendarTrigger) return std::nullopt;
        }
        // The same trigger rules as for a new request. refusal lets an infinite interval through
        // and does not look at the interval of a calendar request, hence the second test.
        if (refusal(request, true) || !std::isfinite(request.timeInterval)) return std::nullopt;
        // A double near 1.7 billion seconds resolves about a quarter of a microsecond, so the
        // nearest tick is taken; a cast would cut the fraction off.
        request.fireDate = Clock::WallTime(std::chrono::round<Clock::WallTime::duration>(
            std::chrono::duration<double>(fireDate->get<double>())));
        requests.push_back(std::move(request));
    }
    return requests;
}

// Notices a delegate that never calls its completion: it lets the completion go uncalled.
struct CompletionWatch {
    CompletionWatch(const char* what, std::string identifier)
        : what(what), identifier(std::move(identifier)) {}
    // The completion holds a shared reference to the watch, so this runs once the last copy of the
    // completion is gone and it can no longer be called.
    ~CompletionWatch() {
        if (called) return;
        log("UserNotificationCenter: the %s \"%s\" was handled without calling its completion", what,
            identifier.c_str());
        assert(called && "a notification delegate must call its completion");
    }
    const char* const what;
    const std::string identifier;
    std::atomic<bool> called = false;
};

}  // namespace

// Weekdays count from 1 for Sunday: nextDateAfter compares weekday - 1 with tm_wday, where Sunday
// is 0.
bool CalendarTrigger::isValid() const {
    return weekday >= 1 && weekday <= 7 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

Clock::WallTime CalendarTrigger::nextDateAfter(Clock::WallTime after) const {
    const std::time_t from = std::chrono::system_clock::to_time_t(after);
    std::tm today{};
    localtime_r(&from, &today);
    // A week and a day: the weekday's time today may have passed.
    for (int ahead = 0; ahead <= 7; ++ahead) {
        std::tm day{};
        day.tm_year = today.tm_year;
        day.tm_mon = today.tm_mon;
        // May run past the end of the month: mktime normalizes it, so 30 April plus 3 becomes 3
        // May, and fills in tm_wday for the test below.
        day.tm_mday = today.tm_mday + ahead;
        day.tm_hour = hour;
        day.tm_min = minute;
        // The zone's offset on that day, not today's.
        day.tm_isdst = -1;
        const std::time_t at = std::mktime(&day);
        // Strictly later, so a trigger asked again at the moment it fires moves on to next week.
        // For Monday 9:00, asked on a Monday at 10:00, ahead 0 is rejected as past, 1 to 6 as
        // other weekdays, and 7 matches.
        if (at != -1 && day.tm_wday == weekday - 1 && at > from)
            return std::chrono::system_clock::from_time_t(at);
    }
    // Only a trigger out of range gets here; it is refused before it is added.
    return after + std::chrono::hours(24 * 7);
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::withStoreFile(std::filesystem::path file) {
    // Shared ownership must exist before armSoon, which takes weak_from_this, and load must run
    // before it so that arm sees the restored dates.
    auto center = std::make_shared<UserNotificationCenter>();
    center->storeFile_ = std::move(file);
    center->load();
    center->armSoon();
    return center;
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
    // The slot is never destroyed: completions on the main queue may still reach the centre while
    // the process exits.
    return SharedInstance<UserNotificationCenter>::get(
        [] { return withStoreFile(Paths::documents() / kStoreFileName); });
}

void UserNotificationCenter::load() {
    const auto& file = *storeFile_;
    auto read = AtomicFile::readPrivate(file);
    // A refused file is not overwritten here, unlike one that is read but cannot be parsed.
    if (!read.refusal.empty()) {
        log("UserNotificationCenter: %s is not read: %s", file.c_str(), read.refusal.c_str());
        return;
    }
    if (!read.bytes) return;
    auto requests = parseStore(*read.bytes);
    std::lock_guard lock(mutex_);
    if (!requests) {
        log("UserNotificationCenter: %s holds no pending requests it can read: read as empty and rewritten",
            file.c_str());
        saveLocked();
        return;
    }
    const auto now = Clock::current()->wallNow();
    bool dropped = false;
    for (auto& request : *requests) {
        // A date equal to now counts as due, as in deliverDueRequests. A one-shot request is
        // dropped without being shown; one repeating every 60 s that missed ten firings goes
        // straight to its next future date.
        if (request.fireDate <= now) {
            dropped = true;
            log("UserNotificationCenter: \"%s\" came due while the application was closed: %s",
                request.identifier.c_str(), request.repeats ? "its missed firings are dropped" : "dropped");
            if (!request.repeats) continue;
            moveRepeatingPast(request, now);
        }
        pending_.push_back(std::move(request));
    }
    if (dropped) saveLocked();
}

// Expects mutex_ to be held, since it reads pending_. A failed write is only logged: the requests
// stay pending in memory, and the next save writes the whole list again.
void UserNotificationCenter::saveLocked() const {
    if (!storeFile_) return;
    if (auto error = AtomicFile::write(*storeFile_, storeJson(pending_).dump(), 0600)) {
        log("UserNotificationCenter: %s could not be written: %s", storeFile_->c_str(), error->c_str());
    }
}

void UserNotificationCenter::requestAuthorizationWithOptions(unsigned options,
                                                             AuthorizationCompletion completion) {
    // Nobody is prompted: the answer is the current authorized_ flag, whatever the options. It is
    // read here, so the completion reports the state at the time of the call even if setAuthorized
    // changes it before the main queue gets there.
    bool granted;
    {
        std::lock_guard lock(mutex_);
        requestedOptions_ = options;
        granted = authorized_;
    }
    if (completion)
        Queue::main().async([completion = std::move(completion), granted] { completion(granted, {}); });
}

unsigned UserNotificationCenter::requestedAuthorizationOptions() const {
    std::lock_guard lock(mutex_);
    return requestedOptions_;
}

bool UserNotificationCenter::isAuthorized() const {
    std::lock_guard lock(mutex_);
    return authorized_;
}

void UserNotificationCenter::setAuthorized(bool authorized) {
    std::lock_guard lock(mutex_);
    authorized_ = authorized;
}

void UserNotificationCenter::addNotificationRequest(UserNotificationRequest request, Completion completion) {
    std::optional<Error> error;
    {
        std::lock_guard lock(mutex_);
        // Checked before the list is touched: a refused request leaves an earlier one with the
        // same identifier pending.
        error = refusal(request, authorized_);
        if (!error) {
            request.fireDate = firstFireDate(request, Clock::current()->wallNow());
            std::erase_if(pending_,
                          [&](const auto& pending) { return pending.identifier == request.identifier; });
            pending_.push_back(std::move(request));
            saveLocked();
        }
    }
    // Must follow the unlock: on the main queue arm runs right here and takes mutex_ itself.
    if (!error) armSoon();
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
    const auto removed = std::erase_if(pending_, [&](const auto& pending) {
        return std::find(identifiers.begin(), identifiers.end(), pending.identifier) != identifiers.end();
    });
    // The timer is not set again. If it was meant for a removed request, it fires, finds nothing
    // due and is armed for the next date.
    if (removed > 0) saveLocked();
}

std::vector<UserNotification> UserNotificationCenter::deliveredNotifications() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

bool UserNotificationCenter::openDeliveredNotification(const std::string& identifier) {
    std::optional<UserNotification> opened;
    {
        std::lock_guard lock(mutex_);
        // Searched from the back, so the newest of several deliveries of a repeating request is
        // opened.
        auto found = std::find_if(delivered_.rbegin(), delivered_.rend(), [&](const auto& delivered) {
            return delivered.request.identifier == identifier;
        });
        if (found == delivered_.rend()) return false;
        opened = std::move(*found);
        // base() of a reverse iterator lies one element behind the one it refers to, hence the
        // step. With three entries and a match on the last, found.base() is the end and
        // next(found).base() is index 2.
        delivered_.erase(std::next(found).base());
    }
    // Answered later on the main queue: the true returned below means that the notification was
    // found, not that the delegate has handled it.
    Queue::main().async([weak = weak_from_this(), opened = std::move(*opened)] {
        if (auto self = weak.lock()) self->answer(opened);
    });
    return true;
}

void UserNotificationCenter::answer(const UserNotification& notification) {
    auto receiver = delegate();
    if (!receiver ||
        !receiver->respondsToSelector(UserNotificationCenterDelegate::kDidReceiveResponseSelector))
        return;
    auto watch = std::make_shared<CompletionWatch>("response to", notification.request.identifier);
    receiver->didReceiveNotificationResponse({notification}, [watch] { watch->called = true; });
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void UserNotificationCenter::setPresenter(std::shared_ptr<UserNotificationPresenter> presenter) {
    std::lock_guard lock(mutex_);
    presenter_ = std::move(presenter);
}

void UserNotificationCenter::armSoon() {
    if (Queue::main().isCurrent()) {
        arm();
        return;
    }
    Queue::main().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->arm();
    });
}

void UserNotificationCenter::arm() {
    std::optional<Clock::WallTime> next;
    {
        std::lock_guard lock(mutex_);
        for (const auto& pending : pending_) {
            if (!next || pending.fireDate < *next) next = pending.fireDate;
        }
    }
    if (!next) {
        deliveryTimer_.invalidate();
        return;
    }
    // A date already past gives a zero delay, not a negative one. If the timer fires before the
    // wall clock has reached the date, deliverDueRequests delivers nothing and arms again.
    const auto delay =
        std::max(Clock::Duration::zero(),
                 std::chrono::duration_cast<Clock::Duration>(*next - Clock::current()->wallNow()));
    deliveryTimer_ = Timer(Queue::main(), delay, Timer::Repeat::Once, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->deliverDueRequests();
    });
}

void UserNotificationCenter::deliverDueRequests() {
    std::vector<UserNotification> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::current()->wallNow();
        std::erase_if(pending_, [&](auto& pending) {
            if (pending.fireDate > now) return false;
            // Copied before the date moves, so the notification carries the date that came due.
            // Late firings merge: with a period of 60 s, a run 150 s late delivers once.
            due.push_back({pending, now});
            if (!pending.repeats) return true;
            moveRepeatingPast(pending, now);
            return false;
        });
        // Written before anything is shown, so the stored list no longer holds the one-shot
        // requests being delivered.
        if (!due.empty()) saveLocked();
    }
    const auto receiver = delegate();
    const bool asks =
        receiver && receiver->respondsToSelector(UserNotificationCenterDelegate::kWillPresentSelector);
    for (const auto& notification : due) {
        logDebug("UserNotificationCenter: delivered \"%s\"", notification.request.identifier.c_str());
        if (!asks) {
            show(notification);
            continue;
        }
        auto watch = std::make_shared<CompletionWatch>("presentation of", notification.request.identifier);
        receiver->willPresentNotification(notification,
                                          [weak = weak_from_this(), notification, watch](unsigned options) {
                                              watch->called = true;
                                              // Zero declines the notification. It does not reach
                                              // delivered_ either, since show is what adds it
                                              // there, so it cannot be opened later.
                                              if (options == 0) return;
                                              auto show = [weak, notification] {
                                                  if (auto self = weak.lock()) self->show(notification);
                                              };
                                              // The delegate may answer at once or later and from
                                              // another thread; showing is brought back to the
                                              // main queue, and the weak pointer covers a centre
                                              // that is gone by then.
                                              if (Queue::main().isCurrent()) {
                                                  show();
                                              } else {
                                                  Queue::main().async(std::move(show));
                                              }
                                          });
    }
    arm();
}

void UserNotificationCenter::show(const UserNotification& notification) {
    std::shared_ptr<UserNotificationPresenter> presenter;
    {
        std::lock_guard lock(mutex_);
        delivered_.push_back(notification);
        // At 65 entries the oldest one goes and the newest 64 keep their order.
        if (delivered_.size() > kMaximumDelivered)
            delivered_.erase(delivered_.begin(), delivered_.end() - kMaximumDelivered);
        presenter = presenter_;
    }
    // Called unlocked, so the presenter may call back into the centre.
    if (presenter) presenter->present(notification);
}

}  // namespace platform
