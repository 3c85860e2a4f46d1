#pragma once
// The device's position, in place of the phone platform's location manager:
// a provider is asked for a desired accuracy, for permission, and to start
// its updates; it then tells its delegate about new positions, or that it
// could not find one.
//
//     provider->setDelegate(weakSelf);
//     provider->setDesiredAccuracy(100);
//     provider->requestWhenInUseAuthorization();
//     provider->startUpdatingLocation();
//
// makeDefault() gives the provider of a program without a desktop,
// FixedLocationProvider: a fixed position from the environment or the settings
// store, or none. A served application asks the desktop's location service
// instead (platform/linux/GeoClueLocationProvider.h). Tests give their code a
// fake (tests/support/FakeLocationProvider.h).
//
// Threads: a provider is created, set up and destroyed on the main thread,
// and calls its delegate there; a provider that is destroyed calls nothing
// afterwards. The delegate is held weakly. Nothing here throws apart from
// std::bad_alloc and what a delegate's operation throws.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/Protocol.h"

namespace platform {

struct Location {
    double latitude = 0;            // degrees
    double longitude = 0;           // degrees
    double horizontalAccuracy = 0;  // metres
};

class LocationProvider;

// Both operations are optional: a receiver names the ones it implements in
// respondsToSelector() ("locationManager:didUpdateLocations:",
// "locationManager:didFailWithError:").
class LocationProviderDelegate : public Protocol {
public:
    // New positions, oldest first.
    virtual void locationManager(LocationProvider& manager, const std::vector<Location>& didUpdateLocations) {
    }
    // No position could be found (or permission was refused).
    virtual void locationManager(LocationProvider& manager, const Error& didFailWithError) {}
};

class LocationProvider {
public:
    static constexpr std::string_view kDidUpdateLocations = "locationManager:didUpdateLocations:";
    static constexpr std::string_view kDidFailWithError = "locationManager:didFailWithError:";

    virtual ~LocationProvider() = default;

    virtual void setDelegate(std::weak_ptr<LocationProviderDelegate> delegate) = 0;
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void startUpdatingLocation() = 0;

    // This machine's provider (FixedLocationProvider).
    static std::unique_ptr<LocationProvider> makeDefault();
};

using LocationProviderFactory = std::function<std::unique_ptr<LocationProvider>()>;

}  // namespace platform
