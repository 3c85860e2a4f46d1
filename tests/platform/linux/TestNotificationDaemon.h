#pragma once
// A desktop notification server for tests, on the session bus of the test (dbus-run-session): it owns
// org.freedesktop.Notifications on a connection of its own, records every Notify call and answers it
// with a number of its own (from 1), and clicks a shown notification on request (ActionInvoked).
//
// Thread-safe: notified() may be read from any thread while calls arrive on the bus thread. The
// constructor throws std::runtime_error when there is no session bus or the name is taken.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/sdbus/BusThread.h"

namespace zkxtest {

class TestNotificationDaemon {
public:
    struct Notification {
        std::uint32_t id = 0;
        std::string appName;
        std::string summary;
        std::string body;
        std::vector<std::string> actions;
        // The hints that hold texts.
        std::map<std::string, std::string> hints;
    };

    TestNotificationDaemon();
    ~TestNotificationDaemon();

    std::vector<Notification> notified() const;
    // Emits ActionInvoked(id, action), as a click on the notification's action does.
    void invokeAction(std::uint32_t id, const std::string& action);

private:
    static int onNotify(sd_bus_message* call, void* userdata, sd_bus_error* error);

    mutable std::mutex mutex_;
    std::vector<Notification> notified_;
    // Last, so that the bus thread stops before the rest goes.
    std::unique_ptr<platform::sdbus::BusThread> bus_;
};

}  // namespace zkxtest
