/*
 * Takes the place of the desktop's notification server on the session bus and keeps what
 * applications ask it to show. The constructor registers the object and the name on the bus thread
 * and waits for the outcome. From then on onNotify() parses each call with readNotify(), stores it
 * under the mutex and replies with its number, which the test finds through notified() and can
 * pass to invokeAction() to signal a click.
 */
#include "tests/platform/linux/TestNotificationDaemon.h"

#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>

#include "platform/runloop/RunLoop.h"

namespace zkxtest {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Reads the Notify arguments "susssasa{sv}i"; a negative errno when they are not that.
int readNotify(sd_bus_message* call, TestNotificationDaemon::Notification& notification) {
    // These pointers lead into the message, so the texts worth keeping are copied into the
    // notification. `replacesId`, `icon` and the timeout at the end are read only because the
    // arguments must be taken in order.
    const char* appName = nullptr;
    std::uint32_t replacesId = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    int result = sd_bus_message_read(call, "susss", &appName, &replacesId, &icon, &summary, &body);
    if (result < 0) return result;
    notification.appName = appName;
    notification.summary = summary;
    notification.body = body;
    if ((result = sd_bus_message_enter_container(call, 'a', "s")) < 0) return result;
    const char* action = nullptr;
    while ((result = sd_bus_message_read(call, "s", &action)) > 0) notification.actions.push_back(action);
    if (result < 0 || (result = sd_bus_message_exit_container(call)) < 0) return result;
    if ((result = sd_bus_message_enter_container(call, 'a', "{sv}")) < 0) return result;
    // Entering an entry gives 0 at the end of the array, which ends the loop, and a negative errno
    // on failure, which the check after the loop returns.
    while ((result = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
        const char* key = nullptr;
        const char* contents = nullptr;
        if ((result = sd_bus_message_read(call, "s", &key)) < 0) return result;
        // A variant's type has to be known before it is read. A hint holding a string ("s") is
        // kept, while one holding a byte ("y") is skipped whole, which still moves the reader past
        // it; leaving the entry fails while part of it is unread.
        if ((result = sd_bus_message_peek_type(call, nullptr, &contents)) < 0) return result;
        if (contents && std::strcmp(contents, "s") == 0) {
            const char* value = nullptr;
            if ((result = sd_bus_message_read(call, "v", "s", &value)) < 0) return result;
            // A key that comes twice keeps its last text.
            notification.hints[key] = value;
        } else if ((result = sd_bus_message_skip(call, "v")) < 0) {
            return result;
        }
        if ((result = sd_bus_message_exit_container(call)) < 0) return result;
    }
    if (result < 0 || (result = sd_bus_message_exit_container(call)) < 0) return result;
    std::int32_t expireTimeout = 0;
    // Success may be a positive number, so callers test for a negative result only.
    return sd_bus_message_read(call, "i", &expireTimeout);
}

}  // namespace

TestNotificationDaemon::TestNotificationDaemon() {
    std::string why;
    bus_ = platform::sdbus::BusThread::openSessionBus("test-notification-daemon", &why);
    if (!bus_) throw std::runtime_error("no session bus for the test notification server: " + why);
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &TestNotificationDaemon::onNotify,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("ActionInvoked", "us", 0),
        SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
        SD_BUS_VTABLE_END,
    };
    // Shared with the posted work, which may still run after the wait below has timed out and this
    // scope is gone.
    auto registered = std::make_shared<std::promise<std::string>>();
    auto failure = registered->get_future();
    bus_->post([this, registered](sd_bus* connection) {
        int result = sd_bus_add_object_vtable(connection, nullptr, kPath, kInterface, table, this);
        // Requested after the object is in place, so an application that sees the name can call
        // Notify at once. A name that is already owned makes this fail, and the constructor
        // throws.
        if (result >= 0) result = sd_bus_request_name(connection, kService, 0);
        registered->set_value(result < 0 ? std::strerror(-result) : "");
    });
    if (failure.wait_for(platform::RunLoop::scaledTimeout(std::chrono::seconds(10))) !=
        std::future_status::ready)
        throw std::runtime_error("the test notification server's bus thread did not register it in time");
    if (auto reason = failure.get(); !reason.empty())
        throw std::runtime_error("the test notification server cannot take its name: " + reason);
}

TestNotificationDaemon::~TestNotificationDaemon() = default;

int TestNotificationDaemon::onNotify(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    auto& daemon = *static_cast<TestNotificationDaemon*>(userdata);
    Notification notification;
    // Arguments that cannot be read become an error reply, and the half-filled notification is
    // dropped without using up a number.
    if (int result = readNotify(call, notification); result < 0) return sd_bus_error_set_errno(error, result);
    {
        std::lock_guard lock(daemon.mutex_);
        // Number and position are fixed under one lock, so notification `id` is at index id - 1:
        // the third call is answered with 3 and stored at index 2.
        notification.id = static_cast<std::uint32_t>(daemon.notified_.size() + 1);
        daemon.notified_.push_back(notification);
    }
    return sd_bus_reply_method_return(call, "u", notification.id);
}

std::vector<TestNotificationDaemon::Notification> TestNotificationDaemon::notified() const {
    std::lock_guard lock(mutex_);
    return notified_;
}

// Only queues the signal, so it may go out after this returns; the captured copies keep the
// action's text alive until then. The id is not checked against the stored notifications, so a
// test can also send one that was never given out.
void TestNotificationDaemon::invokeAction(std::uint32_t id, const std::string& action) {
    bus_->post([id, action](sd_bus* connection) {
        sd_bus_emit_signal(connection, kPath, kInterface, "ActionInvoked", "us", id, action.c_str());
    });
}

}  // namespace zkxtest
