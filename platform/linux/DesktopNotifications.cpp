/*
 * Shows notifications through the desktop's notification service and reports clicks on them back
 * to the application. present() posts a request to the bus thread, where Shown sends the Notify
 * call and files the identifier under the call's cookie; the reply moves it under the server's
 * number. An action signal with that number then leads back to the identifier, which is passed to
 * the opened callback on the main queue. connect() registers for the signals, and install() ties
 * the whole to a notification center.
 */
#include "platform/linux/DesktopNotifications.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/Log.h"
#include "platform/linux/sdbus/BusThread.h"
#include "platform/linux/sdbus/SdBusPtr.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/Paths.h"

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// Shown notifications remembered for their clicks; the oldest are forgotten past it.
constexpr std::size_t kMaximumShown = 256;

// A sound resource as a file of the resource folder; none for the default sound or a name that is
// not a plain file name.
std::string soundFile(const std::string& soundName) {
    // Refusing a leading dot and every slash keeps the result directly inside the resource folder:
    // "chime.wav" passes, while "../chime.wav" and "sounds/chime.wav" give an empty path.
    if (soundName.empty() || soundName.front() == '.' || soundName.find('/') != std::string::npos) return {};
    return (Paths::resources() / soundName).string();
}

}  // namespace

// What the bus thread knows of the notifications it showed; only that thread touches it.
struct DesktopNotifications::Shown {
    // Called only from tasks on the main queue, although it is stored with the bus thread's data.
    Opened opened;
    // The identifiers of Notify calls awaiting their answer, by the call's cookie.
    std::map<std::uint64_t, std::string> awaitingReply;
    // The identifiers of shown notifications, by the server's number for them.
    std::map<std::uint32_t, std::string> identifiers;
    // The unique bus name of the server that showed them: only its signals count.
    std::string server;
    // Set by the first failure and not reset, so a desktop that refuses everything does not fill
    // the log.
    bool failureLogged = false;

    void logFailure(const std::string& identifier, const char* why) {
        if (failureLogged) return;
        failureLogged = true;
        log("DesktopNotifications: the desktop did not show \"%s\": %s (further failures are not logged)",
            identifier.c_str(), why);
    }

    // Builds the message step by step: result holds the last status, and once it is negative the
    // remaining steps are skipped and the error is logged at the end.
    void notify(sd_bus* connection, const UserNotificationRequest& request) {
        sd_bus_message* raw = nullptr;
        int result = sd_bus_message_new_method_call(connection, &raw, kService, kPath, kInterface, "Notify");
        // Owns the message from here, so it is released on every path, including a failed
        // creation, where raw is still null.
        sdbus::MessagePtr message(raw);
        const auto sound = soundFile(request.soundName);
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server's default)
        if (result >= 0)
            result = sd_bus_message_append(raw, "susss", kApplicationName, 0u, "", kApplicationName,
                                           request.body.c_str());
        // Actions are listed as pairs of key and label, hence two strings for one action. The key
        // comes back in the ActionInvoked signal, where onActionInvoked() compares it.
        if (result >= 0) result = sd_bus_message_append(raw, "as", 2, kOpenAction, "Open");
        // The hints dictionary is opened and closed even without a sound, because the method's
        // signature needs the argument; it is then empty.
        if (result >= 0) result = sd_bus_message_open_container(raw, 'a', "{sv}");
        if (result >= 0 && !sound.empty())
            result = sd_bus_message_append(raw, "{sv}", "sound-file", "s", sound.c_str());
        if (result >= 0) result = sd_bus_message_close_container(raw);
        if (result >= 0) result = sd_bus_message_append(raw, "i", -1);
        if (result >= 0) result = sd_bus_call_async(connection, nullptr, raw, onNotifyReply, this, 0);
        std::uint64_t cookie = 0;
        // The cookie can be read only after the call above, which seals the message and numbers
        // it.
        if (result >= 0) result = sd_bus_message_get_cookie(raw, &cookie);
        if (result < 0) {
            logFailure(request.identifier, std::strerror(-result));
            return;
        }
        // Filing the identifier after sending loses no reply, since replies are handled later on
        // this same thread.
        awaitingReply[cookie] = request.identifier;
    }

    // Runs as a callback of a C library and is noexcept, so an exception has to be caught inside;
    // it would otherwise end the process.
    static int onNotifyReply(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        auto& shown = *static_cast<Shown*>(userdata);
        try {
            std::uint64_t cookie = 0;
            if (sd_bus_message_get_reply_cookie(reply, &cookie) < 0) return 0;
            // Taking the entry out at once means that a refused call leaves nothing behind either,
            // while the identifier stays usable through the node.
            auto call = shown.awaitingReply.extract(cookie);
            if (call.empty()) return 0;
            if (sd_bus_message_is_method_error(reply, nullptr)) {
                const sd_bus_error* error = sd_bus_message_get_error(reply);
                shown.logFailure(call.mapped(), error && error->message ? error->message : "an error");
                return 0;
            }
            std::uint32_t id = 0;
            if (sd_bus_message_read(reply, "u", &id) < 0) return 0;
            // Renewed with each successful reply, so a restarted server with a new unique name is
            // recognised from its first answer.
            if (const char* sender = sd_bus_message_get_sender(reply)) shown.server = sender;
            shown.identifiers[id] = std::move(call.mapped());
            // The map is ordered by the server's number, so the entry dropped is the lowest one;
            // this happens when the 257th is added.
            if (shown.identifiers.size() > kMaximumShown) shown.identifiers.erase(shown.identifiers.begin());
        } catch (const std::exception& error) {
            log("DesktopNotifications: %s", error.what());
        }
        return 0;
    }

    // Whether `signal` comes from the server that showed our notifications.
    bool fromServer(sd_bus_message* signal) const {
        const char* sender = sd_bus_message_get_sender(signal);
        // Before the first successful reply the server is unknown and no signal is accepted.
        return sender && !server.empty() && server == sender;
    }

    static int onActionInvoked(sd_bus_message* signal, void* userdata, sd_bus_error*) noexcept {
        auto& shown = *static_cast<Shown*>(userdata);
        try {
            std::uint32_t id = 0;
            const char* action = nullptr;
            if (!shown.fromServer(signal) || sd_bus_message_read(signal, "us", &id, &action) < 0) return 0;
            auto found = shown.identifiers.find(id);
            // Numbers not in the map are ignored: the server signals for other programs'
            // notifications too.
            if (found == shown.identifiers.end() || std::string_view(action) != kOpenAction) return 0;
            // The callback and the identifier are copied into the task, so it needs nothing from
            // Shown when it runs on the main thread. The entry stays until the notification is
            // closed.
            Queue::main().async([opened = shown.opened, identifier = found->second] { opened(identifier); });
        } catch (const std::exception& error) {
            log("DesktopNotifications: %s", error.what());
        }
        return 0;
    }

    static int onClosed(sd_bus_message* signal, void* userdata, sd_bus_error*) noexcept {
        auto& shown = *static_cast<Shown*>(userdata);
        std::uint32_t id = 0;
        std::uint32_t reason = 0;
        // The reason is read only because the signal carries it; however the notification closed,
        // its number is forgotten, and an unknown number is harmless to erase.
        if (shown.fromServer(signal) && sd_bus_message_read(signal, "uu", &id, &reason) >= 0)
            shown.identifiers.erase(id);
        return 0;
    }
};

std::shared_ptr<DesktopNotifications> DesktopNotifications::connect(Opened opened) {
    std::string why;
    auto bus = sdbus::BusThread::openSessionBus("orbelin-notifications", &why);
    if (!bus) {
        static std::once_flag said;
        std::call_once(said, [&] {
            log("DesktopNotifications: no session bus (%s): notifications stay in the application",
                why.c_str());
        });
        return nullptr;
    }
    std::shared_ptr<DesktopNotifications> desktop(new DesktopNotifications);
    desktop->shown_ = std::make_shared<Shown>();
    desktop->shown_->opened = std::move(opened);
    desktop->bus_ = std::move(bus);
    // Handlers and tasks on the bus thread receive a bare pointer to Shown, so it must outlive
    // their last use of it.
    desktop->bus_->post([shown = desktop->shown_.get()](sd_bus* connection) {
        const std::pair<const char*, sd_bus_message_handler_t> signals[] = {
            {"ActionInvoked", &Shown::onActionInvoked}, {"NotificationClosed", &Shown::onClosed}};
        for (const auto& [member, handler] : signals) {
            // No sender is given, so signals from any sender match and fromServer() does the
            // filtering. A failed registration is only logged: notifications can still be shown,
            // but that signal is not received.
            if (int error = sd_bus_match_signal(connection, nullptr, nullptr, kPath, kInterface, member,
                                                handler, shown);
                error < 0) {
                log("DesktopNotifications: %s cannot be received: %s", member, std::strerror(-error));
            }
        }
    });
    return desktop;
}

bool DesktopNotifications::install(const std::shared_ptr<UserNotificationCenter>& center) {
    // The center is held weakly, so a click that arrives after it has gone does nothing.
    auto desktop = connect([weak = std::weak_ptr(center)](const std::string& identifier) {
        if (auto center = weak.lock()) center->openDeliveredNotification(identifier);
    });
    // Without a bus the center's presenter is left as it was.
    if (!desktop) return false;
    center->setPresenter(std::move(desktop));
    return true;
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::present(const UserNotification& notification) {
    // The request is copied into the task, because the caller's notification may be gone when the
    // bus thread runs it.
    bus_->post([shown = shown_.get(), request = notification.request](sd_bus* connection) {
        shown->notify(connection, request);
    });
}

}  // namespace platform
