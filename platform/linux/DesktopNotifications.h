#pragma once
// Shows the user-notification centre's deliveries on the desktop: each goes to the session bus's
// notification server (org.freedesktop.Notifications.Notify) under the application's name, with the
// body as its text, the action "default" ("Open") and, for a notification with a sound of its own,
// the "sound-file" hint naming it in the resource folder. When the person clicks a shown notification
// (ActionInvoked with "default", from the server that showed it), `opened` is called with the
// request's identifier on the main queue.
//
//     if (auto desktop = platform::DesktopNotifications::connect(...)) centre->setPresenter(desktop);
//
// Without a session bus there is none: connect() answers nothing and says so once per process, and
// notifications stay in the application. A server that refuses or is missing is logged once.
//
// Thread-safe: present() posts to the bus thread (sdbus/BusThread.h), which alone talks to the bus;
// the destructor stops it. Nothing here throws but std::bad_alloc and std::system_error.

#include <functional>
#include <memory>
#include <string>

#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/UserNotificationPresenter.h"

namespace platform {

namespace sdbus {
class BusThread;
}

class DesktopNotifications final : public UserNotificationPresenter {
public:
    static constexpr const char* kApplicationName = "Orbelin";
    static constexpr const char* kOpenAction = "default";

    using Opened = std::function<void(const std::string& identifier)>;

    // Connected to the session bus, or none when there is none (logged once).
    static std::shared_ptr<DesktopNotifications> connect(Opened opened);
    // Connects `center` to the desktop: its deliveries are shown there and a click opens them in the
    // centre (UserNotificationCenter::openDeliveredNotification). Whether the desktop was reached.
    static bool install(const std::shared_ptr<UserNotificationCenter>& center);

    ~DesktopNotifications() override;

    void present(const UserNotification& notification) override;

private:
    struct Shown;

    DesktopNotifications() = default;

    // Declared first so that the bus thread, which calls into it, stops before it goes.
    std::shared_ptr<Shown> shown_;
    std::unique_ptr<sdbus::BusThread> bus_;
};

}  // namespace platform
