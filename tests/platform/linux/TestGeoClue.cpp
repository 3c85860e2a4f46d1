/*
 * Answers an application's GeoClue2 calls on the system bus from a position that the test sets.
 * The constructor puts the manager object on the bus and then takes the service's name; the
 * manager hands out client objects, whose DesktopId has to be set before Start succeeds. Start and
 * moveTo() both end in sendLocation(), which points a client at the newest Location object and
 * signals it. Callbacks and posted work run on the bus thread and so share positions and paths
 * without a lock, while the mutex covers what clients() copies out to other threads.
 */
#include "tests/platform/linux/TestGeoClue.h"

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <future>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/runloop/RunLoop.h"

namespace zkxtest {
namespace {

constexpr const char* kGeoClueService = "org.freedesktop.GeoClue2";
constexpr const char* kGeoClueManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kGeoClueManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kGeoClueClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kGeoClueLocationInterface = "org.freedesktop.GeoClue2.Location";

}  // namespace

// All of it is touched on the bus thread only, but for the records, which the mutex guards.
struct TestGeoClue::Client {
    Service* service = nullptr;
    std::string path;
    // An object path cannot be empty on D-Bus, so "/" stands for no location until the first
    // sendLocation().
    std::string locationPath = "/";
    ClientRecord record;
};

struct TestGeoClue::Service {
    // Without a value, Start is refused. moveTo() sets it too, so a service made to refuse accepts
    // Start from then on.
    std::optional<platform::Location> position;
    // Guards the clients' records and the growth of `clients`. The bus thread alone adds clients,
    // so it may read the list itself without the lock.
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Client>> clients;
    // GetClient's client of each peer.
    std::map<std::string, Client*> clientOfPeer;
    // The Location objects, one a position, the current one last.
    std::vector<std::unique_ptr<platform::Location>> locations;

    // The number of locations is the number of the newest one: with two of them this is
    // ".../Location/2". It names a real object only once addLocation() has run, hence the check
    // for an empty list in onStart().
    std::string currentLocationPath() const {
        return "/org/freedesktop/GeoClue2/Location/" + std::to_string(locations.size());
    }

    // A Location object for `where`, which becomes the current one.
    int addLocation(sd_bus* connection, const platform::Location& where) {
        // With no getter given, sd-bus reads each property straight from the registered Location
        // at the field's offset. The table is static because sd-bus keeps a pointer to it, not a
        // copy.
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_PROPERTY("Latitude", "d", nullptr, offsetof(platform::Location, latitude),
                            SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_PROPERTY("Longitude", "d", nullptr, offsetof(platform::Location, longitude),
                            SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_PROPERTY("Accuracy", "d", nullptr, offsetof(platform::Location, horizontalAccuracy),
                            SD_BUS_VTABLE_PROPERTY_CONST),
            SD_BUS_VTABLE_END,
        };
        // Pushed first, since the path below counts the new entry. Each Location has its own
        // allocation, so the address that sd-bus holds stays valid when the vector grows, and
        // older objects keep answering with their old position.
        locations.push_back(std::make_unique<platform::Location>(where));
        return sd_bus_add_object_vtable(connection, nullptr, currentLocationPath().c_str(),
                                        kGeoClueLocationInterface, table, locations.back().get());
    }

    // Tells a started client of the current position.
    static int sendLocation(sd_bus* connection, Client& client, const std::string& location) {
        // The property changes before the signal goes out, so a client that reads Location on
        // receiving it finds the new path. The first signal carries "/" and ".../Location/1", the
        // one after a move ".../Location/1" and ".../Location/2".
        const std::string before = std::exchange(client.locationPath, location);
        return sd_bus_emit_signal(connection, client.path.c_str(), kGeoClueClientInterface, "LocationUpdated",
                                  "oo", before.c_str(), location.c_str());
    }

    // Registers a new client object and keeps it for the life of the service. On failure it
    // returns null with the negative errno in `result`, which the callers return to sd-bus as the
    // error of the call.
    Client* makeClient(sd_bus* connection, int* result) {
        // The unprivileged flag lets ordinary users of the system bus set the properties and call
        // the methods; sd-bus would otherwise deny them.
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_WRITABLE_PROPERTY("DesktopId", "s", &Service::getDesktopId, &Service::setDesktopId, 0,
                                     SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_WRITABLE_PROPERTY("RequestedAccuracyLevel", "u", &Service::getLevel, &Service::setLevel, 0,
                                     SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_PROPERTY("Location", "o", &Service::getLocation, 0, 0),
            SD_BUS_PROPERTY("Active", "b", &Service::getActive, 0, 0),
            SD_BUS_METHOD("Start", "", "", &Service::onStart, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Stop", "", "", &Service::onStop, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("LocationUpdated", "oo", 0),
            SD_BUS_VTABLE_END,
        };
        auto client = std::make_unique<Client>();
        client->service = this;
        // Clients are not removed, so counting them gives unused paths: the first is
        // ".../Client/1", the next ".../Client/2".
        client->path = "/org/freedesktop/GeoClue2/Client/" + std::to_string(clients.size() + 1);
        *result = sd_bus_add_object_vtable(connection, nullptr, client->path.c_str(), kGeoClueClientInterface,
                                           table, client.get());
        // Nothing was registered, so the client can be freed here and its number goes to the next
        // attempt.
        if (*result < 0) return nullptr;
        std::lock_guard lock(mutex);
        clients.push_back(std::move(client));
        return clients.back().get();
    }

    // Gives a peer the same client on every call, unlike onCreateClient(). A peer that calls
    // GetClient, CreateClient and GetClient on a fresh service gets clients 1, 2 and 1.
    static int onGetClient(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& service = *static_cast<Service*>(userdata);
        const char* peer = sd_bus_message_get_sender(call);
        // A reference into the map, so that the assignment below stores the new client. After a
        // failure the entry stays null and the peer's next call tries again.
        Client*& client = service.clientOfPeer[peer ? peer : ""];
        int result = 0;
        if (!client) client = service.makeClient(sd_bus_message_get_bus(call), &result);
        if (!client) return result;
        return sd_bus_reply_method_return(call, "o", client->path.c_str());
    }

    // Makes a client on every call and leaves `clientOfPeer` alone, so a later GetClient does not
    // return this one.
    static int onCreateClient(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& service = *static_cast<Service*>(userdata);
        int result = 0;
        const Client* client = service.makeClient(sd_bus_message_get_bus(call), &result);
        if (!client) return result;
        return sd_bus_reply_method_return(call, "o", client->path.c_str());
    }

    // Refuses or starts the client, then replies and sends the current position. Calling it again
    // on a started client repeats the signal, with the same path as old and new unless the
    // position moved.
    static int onStart(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        auto& service = *client.service;
        std::string desktopId;
        {
            std::lock_guard lock(service.mutex);
            desktopId = client.record.desktopId;
        }
        // An error reply that was sent counts as a handled call, so its result is returned as it
        // is. The record stays not started.
        if (!service.position || desktopId.empty()) {
            return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_ACCESS_DENIED,
                                              "'%s' disallowed, no agent for UID %u", desktopId.c_str(),
                                              static_cast<unsigned>(getuid()));
        }
        sd_bus* connection = sd_bus_message_get_bus(call);
        // The first start makes the Location object, unless moveTo() has already made one. Later
        // starts share the newest object, so two clients that start without a move between them
        // both get ".../Location/1".
        if (service.locations.empty()) {
            if (int result = service.addLocation(connection, *service.position); result < 0) return result;
        }
        {
            std::lock_guard lock(service.mutex);
            client.record.started = true;
        }
        // The reply goes before the signal, so the caller sees Start succeed before
        // LocationUpdated arrives on the same connection.
        if (int result = sd_bus_reply_method_return(call, ""); result < 0) return result;
        return sendLocation(connection, client, service.currentLocationPath());
    }

    // Only clears the flag, which makes moveTo() pass this client over. Its last location path
    // stays readable, and Start may follow again.
    static int onStop(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        {
            std::lock_guard lock(client.service->mutex);
            client.record.started = false;
        }
        return sd_bus_reply_method_return(call, "");
    }

    static int getDesktopId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                            void* userdata, sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        std::lock_guard lock(client.service->mutex);
        return sd_bus_message_append(reply, "s", client.record.desktopId.c_str());
    }

    static int setDesktopId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value,
                            void* userdata, sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        const char* text = nullptr;
        // Read before the lock is taken and the record touched, so a value that cannot be read
        // leaves the old one in place.
        if (int result = sd_bus_message_read(value, "s", &text); result < 0) return result;
        std::lock_guard lock(client.service->mutex);
        // The text belongs to the message, so the record takes a copy.
        client.record.desktopId = text;
        return 1;
    }

    static int getLevel(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                        sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        std::lock_guard lock(client.service->mutex);
        return sd_bus_message_append(reply, "u", client.record.accuracyLevel);
    }

    static int setLevel(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                        sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        std::uint32_t level = 0;
        if (int result = sd_bus_message_read(value, "u", &level); result < 0) return result;
        std::lock_guard lock(client.service->mutex);
        client.record.accuracyLevel = level;
        return 1;
    }

    static int getLocation(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void* userdata, sd_bus_error*) {
        return sd_bus_message_append(reply, "o", static_cast<Client*>(userdata)->locationPath.c_str());
    }

    static int getActive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*) {
        auto& client = *static_cast<Client*>(userdata);
        std::lock_guard lock(client.service->mutex);
        // sd-bus takes a D-Bus boolean as an int argument.
        return sd_bus_message_append(reply, "b", static_cast<int>(client.record.started));
    }
};

TestGeoClue::TestGeoClue(std::optional<platform::Location> position) : service_(std::make_unique<Service>()) {
    service_->position = position;
    std::string why;
    bus_ = platform::sdbus::BusThread::openSystemBus("test-geoclue", &why);
    if (!bus_) throw std::runtime_error("no system bus for the GeoClue stand-in: " + why);
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetClient", "", "o", &Service::onGetClient, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("CreateClient", "", "o", &Service::onCreateClient, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // Shared with the posted work, so the promise lives on for it even when the wait below gives
    // up and throws.
    auto registered = std::make_shared<std::promise<std::string>>();
    auto failure = registered->get_future();
    bus_->post([service = service_.get(), registered](sd_bus* connection) {
        int result = sd_bus_add_object_vtable(connection, nullptr, kGeoClueManagerPath,
                                              kGeoClueManagerInterface, table, service);
        // The name comes last, so whoever waits for it to appear finds the manager in place.
        // Without flags the request fails when another connection owns the name, rather than
        // queueing for it.
        if (result >= 0) result = sd_bus_request_name(connection, kGeoClueService, 0);
        // An empty text means success; a failure carries the description of its errno.
        registered->set_value(result < 0 ? std::strerror(-result) : "");
    });
    if (failure.wait_for(platform::RunLoop::scaledTimeout(std::chrono::seconds(10))) !=
        std::future_status::ready)
        throw std::runtime_error("the GeoClue stand-in's bus thread did not register it in time");
    if (auto reason = failure.get(); !reason.empty())
        throw std::runtime_error("the GeoClue stand-in cannot take its name: " + reason);
}

// Defined here, where Service is complete, because the header only declares it and unique_ptr
// needs the full type to delete it.
TestGeoClue::~TestGeoClue() = default;

// Copies the records under the lock, so the result is a snapshot that later calls on the bus do
// not change.
std::vector<TestGeoClue::ClientRecord> TestGeoClue::clients() const {
    std::lock_guard lock(service_->mutex);
    std::vector<ClientRecord> records;
    for (const auto& client : service_->clients) records.push_back(client->record);
    return records;
}

// Returns before the move has happened: the bus thread does the work, in turn with the calls it
// handles. A client that is not started gets no signal but receives the new position when it
// starts.
void TestGeoClue::moveTo(const platform::Location& position) {
    bus_->post([service = service_.get(), position](sd_bus* connection) {
        service->position = position;
        if (service->addLocation(connection, position) < 0) return;
        for (const auto& client : service->clients) {
            bool started = false;
            {
                // The lock is held only to read the flag, so clients() never waits for a signal to
                // be sent.
                std::lock_guard lock(service->mutex);
                started = client->record.started;
            }
            if (started) Service::sendLocation(connection, *client, service->currentLocationPath());
        }
    });
}

}  // namespace zkxtest
