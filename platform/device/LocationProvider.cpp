/*
 * Supplies the default provider: a new FixedLocationProvider, which the caller owns and sets up.
 */
#include "platform/device/LocationProvider.h"

#include "platform/device/FixedLocationProvider.h"

namespace platform {

std::unique_ptr<LocationProvider> LocationProvider::makeDefault() {
    return std::make_unique<FixedLocationProvider>();
}

}  // namespace platform
