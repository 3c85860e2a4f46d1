#pragma once
// A LocationProvider whose position is set by hand: for a program without a
// desktop, for tests, and in place of the desktop's location service when a
// position is set (GeoClueLocationProvider::makeDesktopProvider).
//
// startUpdatingLocation() looks, in this order, at the environment variable
// ZKX_LOCATION and at the standard settings store's text under
// kLocationSettingKey, each "LAT,LON" in decimal degrees ("48.8566,2.3522";
// blanks around the numbers allowed; latitude within -90..90, longitude within
// -180..180). The first one set and valid becomes one position, delivered on
// the main queue with the desired accuracy as its accuracy; an invalid text is
// reported on the console and skipped. With no position the delegate is told
// of a failure (domain kErrorDomain, code 1) instead, as a device whose user
// refused the permission would.
//
// Threads and errors: as LocationProvider.h.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WeakDelegate.h"
#include "platform/device/LocationProvider.h"
#include "platform/runloop/Cancelable.h"

namespace platform {

class FixedLocationProvider final : public LocationProvider {
public:
    static constexpr const char* kEnvironmentVariable = "ZKX_LOCATION";
    static constexpr const char* kLocationSettingKey = "platform.location";
    static constexpr const char* kErrorDomain = "platform.location";

    FixedLocationProvider() = default;
    ~FixedLocationProvider() override;
    FixedLocationProvider(const FixedLocationProvider&) = delete;
    FixedLocationProvider& operator=(const FixedLocationProvider&) = delete;

    void setDelegate(std::weak_ptr<LocationProviderDelegate> delegate) override;
    void setDesiredAccuracy(double metres) override { desiredAccuracy_ = metres; }
    void requestWhenInUseAuthorization() override {}
    void startUpdatingLocation() override;

    // The position a "LAT,LON" text stands for; none for any other text.
    static std::optional<Location> parse(std::string_view text);
    // The configured position, as startUpdatingLocation() finds it.
    static std::optional<Location> configuredLocation();

private:
    WeakDelegate<LocationProviderDelegate> delegate_;
    double desiredAccuracy_ = 0;
    // Deliveries still queued are dropped when the provider goes.
    Cancelable pending_;
};

}  // namespace platform
