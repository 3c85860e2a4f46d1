#pragma once
// A connection to the session's or the system's D-Bus on a thread of its own: the thread opens it, waits for
// what comes in and for work posted to it, and lets sd-bus dispatch messages to the handlers registered on
// the connection (replies, signal matches, object tables). Nothing but that thread touches the
// connection: every use goes through post().
//
//     std::string why;
//     auto bus = platform::sdbus::BusThread::openSessionBus("notifications", &why);
//     if (!bus) log("no session bus: %s", why.c_str());
//     bus->post([](sd_bus* connection) { sd_bus_call_async(connection, ...); });
//
// The destructor ends the thread after the work already posted, flushing and closing the connection
// on it; handlers are not called after it returns, so their user data may go right after. A lost
// connection is logged once and ends the thread; posted work is then dropped.
//
// post() is thread-safe; handlers and posted work run on the bus thread. Nothing here throws but
// std::bad_alloc and std::system_error (when the thread cannot start).

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::sdbus {

class BusThread {
public:
    using Work = std::function<void(sd_bus* connection)>;

    // The session bus (DBUS_SESSION_BUS_ADDRESS, else the user's bus in XDG_RUNTIME_DIR), or none
    // with the reason in `why` when it cannot be reached. `name` labels the connection.
    static std::unique_ptr<BusThread> openSessionBus(const std::string& name, std::string* why);
    // The system bus (DBUS_SYSTEM_BUS_ADDRESS, else the machine's), likewise.
    static std::unique_ptr<BusThread> openSystemBus(const std::string& name, std::string* why);

    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    void post(Work work);

private:
    using Opener = int (*)(sd_bus** connection, const char* description);

    BusThread() = default;
    static std::unique_ptr<BusThread> open(Opener opener, const std::string& name, std::string* why);
    void run(sd_bus* connection);
    void wake();

    int wakeFd_ = -1;
    std::mutex mutex_;
    std::vector<Work> work_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform::sdbus
