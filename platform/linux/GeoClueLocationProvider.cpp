/*
 * Walks the system bus's location service through a chain of asynchronous calls, each step started
 * by the reply to the one before: GetClient, two property sets, the signal match, then Start. From
 * there each LocationUpdated signal names a location object, whose properties are fetched and
 * turned into a Location. The chain runs on the bus thread with the Client as its user data, and
 * results cross to the main queue, where the provider calls its delegate. A failing step ends the
 * chain, and only the first failure of a Client is passed on.
 */
#include "platform/linux/GeoClueLocationProvider.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/device/FixedLocationProvider.h"
#include "platform/linux/sdbus/BusThread.h"
#include "platform/runloop/Queue.h"

namespace platform {
namespace {

constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
// The standard properties interface: Set on the client object and GetAll on a location object go
// through it, with the object's own interface as the first argument.
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// The error of a method's reply, as a text; empty for a reply that is no error.
std::string errorOf(sd_bus_message* reply) {
    // An error's name and message may each be null, so a text is put together from what is there.
    // With both, the result reads "name: message"; with the name alone there is no colon.
    if (!sd_bus_message_is_method_error(reply, nullptr)) return {};
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (!error) return "an error";
    return std::string(error->name ? error->name : "an error") + (error->message ? ": " : "") +
           (error->message ? error->message : "");
}

// sd-bus calls return a negative errno, hence the sign change: -2 becomes the text for ENOENT.
std::string errnoText(int result) {
    return std::strerror(-result);
}

}  // namespace

// What the bus thread knows of the client it asked for; only that thread touches it, apart from
// the provider and the cancelable, which it hands to the main queue.
struct GeoClueLocationProvider::Client {
    // Not owned: the provider owns this client, and the pointer is followed only in main-queue
    // blocks wrapped by `pending`.
    GeoClueLocationProvider* provider = nullptr;
    // A copy of the provider's `pending_`, whose cancel() in the destructor drops blocks wrapped
    // here.
    Cancelable pending;
    // Worked out before the bus thread starts, so a desired accuracy set later does not reach a
    // client already made.
    std::uint32_t accuracyLevel = 0;
    // The client's object, and the unique name of the service that made it: only its signals count.
    std::string path;
    // Calls are addressed to the well-known name, but a signal carries its sender's unique name,
    // such as ":1.42", so that is what is kept for comparing.
    std::string service;
    bool failed = false;

    // The block captures the provider and a copy of the location rather than `this`, so it does
    // not touch the client's state from the main queue.
    void report(const Location& location) {
        Queue::main().async(pending.wrap([provider = provider, location] { provider->deliver(location); }));
    }

    // Latches on the first failure, so the delegate hears one error even if later signals fail
    // too. It does not stop positions: report() does not look at `failed`.
    void fail(const std::string& why) {
        if (failed) return;
        failed = true;
        Queue::main().async(pending.wrap([provider = provider, why] { provider->fail(why); }));
    }

    // The null slot ties the pending call to the connection, so nothing has to be kept here.
    // `this` is the user data of the whole chain and must outlive the connection's callbacks.
    void start(sd_bus* connection) {
        if (int result =
                sd_bus_call_method_async(connection, nullptr, kService, kManagerPath, kManagerInterface,
                                         "GetClient", &Client::onClient, this, nullptr);
            result < 0)
            fail("GetClient: " + errnoText(result));
    }

    // Sets one of the client's properties; `next` hears the reply.
    template <class Value>
    int set(sd_bus* connection, const char* property, const char* type, Value value,
            sd_bus_message_handler_t next) {
        // The variant "v" takes two arguments, its type text and then the value. They pass through
        // C varargs unchecked, so Value must fit `type`: a C string for "s", a std::uint32_t for
        // "u".
        return sd_bus_call_method_async(connection, nullptr, kService, path.c_str(), kProperties, "Set", next,
                                        this, "ssv", kClientInterface, property, type, value);
    }

    // Runs `step` for a reply that is no error, else fails with the reply's error.
    template <class Step>
    static int onReply(sd_bus_message* reply, void* userdata, const char* call, Step step) noexcept {
        // Exceptions must not pass through sd-bus's C code, so they become failures here. The
        // handler returns 0 even after a failure, because the error has already been reported.
        auto& client = *static_cast<Client*>(userdata);
        try {
            if (auto error = errorOf(reply); !error.empty()) {
                client.fail(std::string(call) + ": " + error);
                return 0;
            }
            if (int result = step(client, sd_bus_message_get_bus(reply)); result < 0)
                client.fail(std::string(call) + ": " + errnoText(result));
        } catch (const std::exception& error) {
            client.fail(error.what());
        }
        return 0;
    }

    static int onClient(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        return onReply(reply, userdata, "GetClient", [reply](Client& client, sd_bus* connection) {
            const char* path = nullptr;
            // The text read belongs to the message, so it is copied into `path` before the reply
            // goes.
            if (int result = sd_bus_message_read(reply, "o", &path); result < 0) return result;
            client.path = path;
            if (const char* sender = sd_bus_message_get_sender(reply)) client.service = sender;
            return client.set(connection, "DesktopId", "s", kDesktopId, &Client::onDesktopId);
        });
    }

    static int onDesktopId(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        return onReply(reply, userdata, "DesktopId", [](Client& client, sd_bus* connection) {
            return client.set(connection, "RequestedAccuracyLevel", "u", client.accuracyLevel,
                              &Client::onAccuracyLevel);
        });
    }

    // The signal is listened for before the client starts, which may send it at once.
    static int onAccuracyLevel(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        return onReply(reply, userdata, "RequestedAccuracyLevel", [](Client& client, sd_bus* connection) {
            // No sender is given to the match, so onLocationUpdated checks it. The match itself is
            // also asynchronous: onListening hears whether it was installed, and only then is
            // Start called.
            return sd_bus_match_signal_async(connection, nullptr, nullptr, client.path.c_str(),
                                             kClientInterface, "LocationUpdated", &Client::onLocationUpdated,
                                             &Client::onListening, &client);
        });
    }

    static int onListening(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        return onReply(reply, userdata, "LocationUpdated", [](Client& client, sd_bus* connection) {
            return sd_bus_call_method_async(connection, nullptr, kService, client.path.c_str(),
                                            kClientInterface, "Start", &Client::onStarted, &client, nullptr);
        });
    }

    // A refusal of the desktop's comes here, as the answer to Start.
    static int onStarted(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        // Nothing is read on success, since positions come through the signal and not through this
        // reply.
        return onReply(reply, userdata, "Start", [](Client&, sd_bus*) { return 0; });
    }

    // A signal is no method reply, so this does without onReply. One from another sender or with
    // other contents is passed over without a failure, and 0 lets further handlers see it.
    static int onLocationUpdated(sd_bus_message* signal, void* userdata, sd_bus_error*) noexcept {
        auto& client = *static_cast<Client*>(userdata);
        const char* sender = sd_bus_message_get_sender(signal);
        const char* before = nullptr;
        const char* location = nullptr;
        if (!sender || client.service != sender || sd_bus_message_read(signal, "oo", &before, &location) < 0)
            return 0;
        // The signal carries the old and the new object's path; only the new one is asked for its
        // properties.
        if (int result = sd_bus_call_method_async(sd_bus_message_get_bus(signal), nullptr, kService, location,
                                                  kProperties, "GetAll", &Client::onLocation, &client, "s",
                                                  kLocationInterface);
            result < 0)
            client.fail("GetAll: " + errnoText(result));
        return 0;
    }

    static int onLocation(sd_bus_message* reply, void* userdata, sd_bus_error*) noexcept {
        return onReply(reply, userdata, "GetAll", [reply](Client& client, sd_bus*) {
            Location location;
            bool hasLatitude = false;
            bool hasLongitude = false;
            int result = sd_bus_message_enter_container(reply, 'a', "{sv}");
            // Entering a dictionary entry gives 1 while there is one, 0 at the array's end and a
            // negative errno on error. The loop ends on the last two, and the check after it tells
            // them apart.
            while (result >= 0 && (result = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
                const char* name = nullptr;
                if ((result = sd_bus_message_read(reply, "s", &name)) < 0) break;
                const std::string_view property(name);
                double* value = property == "Latitude"    ? &location.latitude
                                : property == "Longitude" ? &location.longitude
                                : property == "Accuracy"  ? &location.horizontalAccuracy
                                                          : nullptr;
                // A value that is not wanted still has to be skipped, because an entry can only be
                // exited once it is read to its end. A wanted one that is not a double gives a
                // negative result and fails the call.
                result =
                    value ? sd_bus_message_read(reply, "v", "d", value) : sd_bus_message_skip(reply, "v");
                if (result < 0) break;
                hasLatitude = hasLatitude || value == &location.latitude;
                hasLongitude = hasLongitude || value == &location.longitude;
                result = sd_bus_message_exit_container(reply);
            }
            if (result < 0) return result;
            // Accuracy may be missing, leaving the Location's default, but a half position is not
            // delivered. Returning 0 keeps onReply from adding an errno text to this failure.
            if (!hasLatitude || !hasLongitude) {
                client.fail("the location has no latitude and longitude");
                return 0;
            }
            client.report(location);
            return 0;
        });
    }
};

GeoClueLocationProvider::GeoClueLocationProvider() = default;

GeoClueLocationProvider::~GeoClueLocationProvider() {
    // Cancelling comes first, so that blocks already on the main queue do not call into a provider
    // being destroyed; the members then go in reverse order, the bus thread before the client.
    pending_.cancel();
}

void GeoClueLocationProvider::setDelegate(std::weak_ptr<LocationProviderDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::uint32_t GeoClueLocationProvider::accuracyLevel(double metres) {
    // Bounds are inclusive and tested from the finest up: 10 gives 8, 10.5 gives 6, 15001 gives 1.
    // The default desired accuracy of 0 therefore asks for the finest level.
    if (metres <= 10) return 8;
    if (metres <= 100) return 6;
    if (metres <= 1000) return 5;
    if (metres <= 15000) return 4;
    return 1;
}

std::unique_ptr<LocationProvider> GeoClueLocationProvider::makeDesktopProvider() {
    if (FixedLocationProvider::configuredLocation()) return std::make_unique<FixedLocationProvider>();
    return std::make_unique<GeoClueLocationProvider>();
}

void GeoClueLocationProvider::startUpdatingLocation() {
    // One client a provider: a second start changes nothing.
    if (client_) return;
    // The client is filled in completely before the post below lets the bus thread see it. It also
    // stays after a failed connection, so another start does not try again.
    client_ = std::make_unique<Client>();
    client_->provider = this;
    client_->pending = pending_;
    client_->accuracyLevel = accuracyLevel(desiredAccuracy_);
    std::string why;
    bus_ = sdbus::BusThread::openSystemBus("orbelin-location", &why);
    if (!bus_) {
        // No bus thread exists on this path, so calling fail() from the caller's thread shares
        // nothing. The delegate still hears of it later, through the main queue.
        client_->fail("no system bus (" + why + ")");
        return;
    }
    bus_->post([client = client_.get()](sd_bus* connection) { client->start(connection); });
}

void GeoClueLocationProvider::deliver(const Location& location) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToSelector(kDidUpdateLocations))
        delegate->locationManager(*this, std::vector<Location>{location});
}

void GeoClueLocationProvider::fail(const std::string& why) {
    // The log line is written once per process, whichever provider fails first; the delegate below
    // is told for each provider.
    static std::once_flag said;
    std::call_once(said, [&] {
        log("GeoClueLocationProvider: no position from the desktop's location service: %s", why.c_str());
    });
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToSelector(kDidFailWithError))
        delegate->locationManager(*this, Utils::errorWithDomain(FixedLocationProvider::kErrorDomain, 1, why));
}

}  // namespace platform
