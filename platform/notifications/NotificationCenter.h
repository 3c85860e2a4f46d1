#pragma once
// Named notifications between subsystems, in place of the phone's default notification centre.
//
// Observers register for one name and receive every notification posted under it, synchronously on
// the posting thread, in the order they registered. An observer added during a delivery receives the
// next post, not the current one. Removing an observer (removeObserver() or the token's destructor)
// is safe at any time, also from inside a delivery: after it returns the observer is not called
// again, and a delivery to it in flight on another thread has returned. Never remove an observer
// while holding a lock its handler needs. An exception thrown by a handler is logged and swallowed;
// the remaining observers still receive the notification.
//
//     auto token = platform::NotificationCenter::defaultCenter().addObserver(
//         "K_LOGIN_CHANGE_NOTIFICATION", [weak](const platform::Notification&) { ... });
//
// Thread-safe: any thread may add, remove and post. Tokens may outlive their centre. Nothing here
// throws except std::bad_alloc.

#include <functional>
#include <memory>
#include <string>

#include "platform/SharedInstance.h"
#include "platform/notifications/Notification.h"
#include "platform/runloop/Cancelable.h"

namespace platform {

class NotificationCenter {
    struct Registry;
    struct Entry;

public:
    using Handler = std::function<void(const Notification&)>;

    // Keeps an observer registered; destroying or resetting it removes the observer. Move-only.
    class Token {
    public:
        Token() = default;
        ~Token() { reset(); }
        Token(Token&&) noexcept = default;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

        void reset() noexcept;
        explicit operator bool() const noexcept { return entry_ != nullptr; }

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<Registry> registry, std::shared_ptr<Entry> entry);
        std::weak_ptr<Registry> registry_;
        std::shared_ptr<Entry> entry_;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre. Never destroyed.
    static NotificationCenter& defaultCenter();
    using ScopedDefaultCenterForTesting = SharedInstance<NotificationCenter>::ScopedReplacement;

    // Dropping the returned token removes the observer at once.
    [[nodiscard]] Token addObserver(std::string name, Handler handler);
    void removeObserver(Token& token) noexcept { token.reset(); }

    void post(const std::string& name, nlohmann::json userInfo = nullptr, std::any object = {}) const;

private:
    std::shared_ptr<Registry> registry_;
};

}  // namespace platform
