#pragma once
// The desktop's position: a LocationProvider that asks the system's location service, GeoClue2 on
// the system bus, which asks the desktop whether the application may know the position (the
// desktop's privacy settings) and answers with one when it has one.
//
// startUpdatingLocation() opens a connection of its own to the system bus (DBUS_SYSTEM_BUS_ADDRESS,
// else the machine's) and there asks the manager for a client (Manager.GetClient), names the
// application ("DesktopId" kDesktopId) and the accuracy it wants ("RequestedAccuracyLevel", from the
// desired accuracy: accuracyLevel()), listens for the client's LocationUpdated and starts it. Each
// new position (Latitude, Longitude and Accuracy of the Location object the signal names) goes to
// the delegate on the main queue; updates go on until the provider is destroyed. Without a system
// bus, without the service, or when it refuses (the desktop does not allow the position), the
// delegate is told of a failure (domain FixedLocationProvider::kErrorDomain, code 1) instead, with
// the service's reason, once.
//
//     auto provider = platform::GeoClueLocationProvider::makeDesktopProvider();
//
// makeDesktopProvider() is the provider of the desktop application: a position set by hand
// (FixedLocationProvider: ZKX_LOCATION or the settings key) when there is one, else GeoClue's.
//
// Threads and errors: as LocationProvider.h. The bus work runs on a thread of the provider's own
// (sdbus/BusThread.h), which its destructor ends; nothing is delivered after it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WeakDelegate.h"
#include "platform/device/LocationProvider.h"
#include "platform/runloop/Cancelable.h"

namespace platform {

namespace sdbus {
class BusThread;
}

class GeoClueLocationProvider final : public LocationProvider {
public:
    static constexpr const char* kService = "org.freedesktop.GeoClue2";
    static constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
    // The name of the application's desktop file, without ".desktop", which the desktop's
    // settings list the permission under.
    static constexpr const char* kDesktopId = "orbelin";

    GeoClueLocationProvider();
    ~GeoClueLocationProvider() override;
    GeoClueLocationProvider(const GeoClueLocationProvider&) = delete;
    GeoClueLocationProvider& operator=(const GeoClueLocationProvider&) = delete;

    void setDelegate(std::weak_ptr<LocationProviderDelegate> delegate) override;
    void setDesiredAccuracy(double metres) override { desiredAccuracy_ = metres; }
    // The service asks the desktop when the client starts: nothing to ask before.
    void requestWhenInUseAuthorization() override {}
    void startUpdatingLocation() override;

    // GeoClue's accuracy level for a desired accuracy in metres: exact (8) up to 10 m, street (6)
    // up to 100 m, neighbourhood (5) up to 1 km, city (4) up to 15 km, else country (1).
    static std::uint32_t accuracyLevel(double metres);

    static std::unique_ptr<LocationProvider> makeDesktopProvider();

private:
    struct Client;

    void deliver(const Location& location);
    void fail(const std::string& why);

    WeakDelegate<LocationProviderDelegate> delegate_;
    double desiredAccuracy_ = 0;
    // Deliveries still queued are dropped when the provider goes.
    Cancelable pending_;
    // Declared before the bus thread, which calls into it, so that the thread stops first.
    std::unique_ptr<Client> client_;
    std::unique_ptr<sdbus::BusThread> bus_;
};

}  // namespace platform
