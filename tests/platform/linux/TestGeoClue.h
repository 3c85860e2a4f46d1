#pragma once
// A stand-in of the system's location service, GeoClue2, for tests: it owns org.freedesktop.GeoClue2
// on the system bus of the test (DBUS_SYSTEM_BUS_ADDRESS: a private bus that the test started) and
// offers what an application uses of it: the manager's GetClient and CreateClient, a client per
// call with its DesktopId and RequestedAccuracyLevel, Start and Stop, and LocationUpdated naming a
// Location object with Latitude, Longitude and Accuracy.
//
// Started with a position, Start answers and sends the position at once; moveTo() sends a new one
// to every started client. Told to refuse, Start fails with org.freedesktop.DBus.Error.AccessDenied,
// as the service does when the desktop does not allow the application; it does so too for a client
// without a DesktopId.
//
// Thread-safe: clients() may be read from any thread while calls arrive on the bus thread. The
// constructor throws std::runtime_error when there is no system bus or the name is taken.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/LocationProvider.h"
#include "platform/linux/sdbus/BusThread.h"

namespace zkxtest {

class TestGeoClue {
public:
    // What a client was told, in the order the clients were made.
    struct ClientRecord {
        std::string desktopId;
        std::uint32_t accuracyLevel = 0;
        bool started = false;
    };

    // Answers `position`, or refuses without one.
    explicit TestGeoClue(std::optional<platform::Location> position);
    ~TestGeoClue();
    TestGeoClue(const TestGeoClue&) = delete;
    TestGeoClue& operator=(const TestGeoClue&) = delete;

    std::vector<ClientRecord> clients() const;
    void moveTo(const platform::Location& position);

    struct Client;
    struct Service;

private:
    std::unique_ptr<Service> service_;
    // Last, so that the bus thread stops before the rest goes.
    std::unique_ptr<platform::sdbus::BusThread> bus_;
};

}  // namespace zkxtest
