#pragma once
// The device's position for the whole process: started once the user has
// been through the onboarding or the permission requests, it keeps the
// latest position, announces the first one with
// "K_ZKX_LOCATION_DID_CHANGE_NOTIFICATION" (once per process, on the default
// notification centre, without object) and hands the first position to one
// waiting home block. Updates are never stopped: each later position
// overwrites the stored one. Nothing is persisted.
//
// Positions come from a platform::LocationProvider that each effective
// startUpdateLocation() makes anew from the factory given at creation
// (platform::LocationProvider::makeDefault for the shared manager; a served
// application puts in one whose providers ask the desktop, GeoClue).
//
// Threads: startUpdateLocation(), setHomeBlock() and the provider's callbacks
// run on the main thread, where the notification is posted and the home block
// called. latitude(), longitude(), horizontalAccuracy(), locationInfoIsReady()
// and hasLocationPermition() may be called from any thread: each value is
// read whole, though two reads may straddle an update. sharedManager() may be
// called from any thread. Nothing throws apart from std::bad_alloc and what
// the home block or a notification handler throws (handlers' exceptions are
// swallowed by the notification centre).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/device/LocationProvider.h"

class ZKXLocationManager final : public platform::LocationProviderDelegate,
                                 public std::enable_shared_from_this<ZKXLocationManager> {
public:
    static constexpr const char* kLocationDidChangeNotification = "K_ZKX_LOCATION_DID_CHANGE_NOTIFICATION";
    static constexpr double kDesiredAccuracy = 100;  // metres

    // Called with longitude first, then latitude.
    using HomeBlock = std::function<void(double longitude, double latitude)>;

    // The shared manager, created on first use and kept for the process.
    static ZKXLocationManager& sharedManager();
    // A manager of its own (tests, tools); positions from `factory`'s providers.
    static std::shared_ptr<ZKXLocationManager> create(platform::LocationProviderFactory factory);

    // Nothing once a position is known. Otherwise makes a new provider
    // (dropping the earlier one), asks it for 100 m accuracy and when-in-use
    // permission, and starts its updates; the next update may call the home
    // block again.
    void startUpdateLocation();
    // Keeps the block; when a position is already known and the block is not
    // empty, calls it at once with the stored longitude and latitude.
    void setHomeBlock(HomeBlock block);

    // YES when the stored latitude or longitude is not 0 (a fix exactly at
    // 0,0 reads NO although locationInfoIsReady() is YES).
    bool hasLocationPermition() const;
    // The latest position, narrowed to single precision; 0 before the first.
    float latitude() const { return latitude_.load(); }
    float longitude() const { return longitude_.load(); }
    float horizontalAccuracy() const { return horizontalAccuracy_.load(); }
    // YES once a position has arrived; never goes back.
    bool locationInfoIsReady() const { return locationInfoIsReady_.load(); }

    // platform::LocationProviderDelegate. An update stores the last position
    // of the list (0, 0, 0 for an empty list), posts the notification the
    // first time, and calls the home block unless it was already called for
    // this start of updates. A failure changes nothing.
    void locationManager(platform::LocationProvider& manager,
                         const std::vector<platform::Location>& didUpdateLocations) override;
    void locationManager(platform::LocationProvider& manager,
                         const platform::Error& didFailWithError) override;
    bool respondsToSelector(std::string_view selector) const override;

    // While alive, sharedManager() is the manager given (made with create()); the previous one
    // comes back at the end. Create and end it on the test's thread while no other thread uses the
    // shared manager.
    using ScopedSharedManagerForTesting = platform::SharedInstance<ZKXLocationManager>::ScopedReplacement;

private:
    explicit ZKXLocationManager(platform::LocationProviderFactory factory);

    const platform::LocationProviderFactory factory_;

    // Main thread only.
    bool updateHome_ = false;
    std::unique_ptr<platform::LocationProvider> locationManager_;

    mutable std::mutex homeBlockMutex_;
    HomeBlock homeBlock_;  // guarded by homeBlockMutex_

    // Written on the main thread, read from any.
    std::atomic<bool> locationInfoIsReady_{false};
    std::atomic<float> latitude_{0};
    std::atomic<float> longitude_{0};
    std::atomic<float> horizontalAccuracy_{0};
};
