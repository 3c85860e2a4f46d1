/*
 * Turns the provider's callbacks into a stored position, a notification and a call of the home
 * block. startUpdateLocation() makes the provider and registers this object as its delegate, so
 * positions come back through locationManager(). A home block set before the first position waits
 * for that callback; one set later is served by setHomeBlock() itself.
 */
#include "ZKXDataProvider/ZKXLocationManager.h"

#include "platform/notifications/NotificationCenter.h"

ZKXLocationManager::ZKXLocationManager(platform::LocationProviderFactory factory)
    : factory_(std::move(factory)) {}

ZKXLocationManager& ZKXLocationManager::sharedManager() {
    return *platform::SharedInstance<ZKXLocationManager>::get(
        [] { return create(&platform::LocationProvider::makeDefault); });
}

std::shared_ptr<ZKXLocationManager> ZKXLocationManager::create(platform::LocationProviderFactory factory) {
    // The constructor is private, so std::make_shared cannot reach it. The object must be owned by
    // a shared_ptr, or weak_from_this() would give the provider an empty delegate.
    return std::shared_ptr<ZKXLocationManager>(new ZKXLocationManager(std::move(factory)));
}

void ZKXLocationManager::startUpdateLocation() {
    if (locationInfoIsReady()) return;
    updateHome_ = false;
    locationManager_ = factory_ ? factory_() : nullptr;
    if (!locationManager_) return;
    locationManager_->setDesiredAccuracy(kDesiredAccuracy);
    // Weak because this object owns the provider; set before updates start so that the first one
    // finds its delegate.
    locationManager_->setDelegate(weak_from_this());
    locationManager_->requestWhenInUseAuthorization();
    locationManager_->startUpdatingLocation();
}

void ZKXLocationManager::setHomeBlock(HomeBlock block) {
    {
        std::lock_guard lock(homeBlockMutex_);
        homeBlock_ = block;
    }
    // Called outside the lock, so a block that calls setHomeBlock() again does not deadlock.
    if (locationInfoIsReady() && block) block(longitude(), latitude());
}

bool ZKXLocationManager::hasLocationPermition() const {
    return latitude() != 0 || longitude() != 0;
}

void ZKXLocationManager::locationManager(platform::LocationProvider&,
                                         const std::vector<platform::Location>& didUpdateLocations) {
    const platform::Location last =
        didUpdateLocations.empty() ? platform::Location{} : didUpdateLocations.back();
    // The values are stored before the ready flag is raised, so a thread that sees the flag also
    // sees a position.
    latitude_.store(static_cast<float>(last.latitude));
    longitude_.store(static_cast<float>(last.longitude));
    horizontalAccuracy_.store(static_cast<float>(last.horizontalAccuracy));

    if (!locationInfoIsReady_.exchange(true)) {
        platform::NotificationCenter::defaultCenter().post(kLocationDidChangeNotification);
    }

    HomeBlock block;
    {
        std::lock_guard lock(homeBlockMutex_);
        block = homeBlock_;
    }
    if (!updateHome_ && block) {
        block(last.longitude, last.latitude);
        // Set only after the call: a block that throws is called again at the next update.
        updateHome_ = true;
    }
}

void ZKXLocationManager::locationManager(platform::LocationProvider&, const platform::Error&) {}

bool ZKXLocationManager::respondsToSelector(std::string_view selector) const {
    return selector == platform::LocationProvider::kDidUpdateLocations ||
           selector == platform::LocationProvider::kDidFailWithError;
}
