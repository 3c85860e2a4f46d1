/*
 * Picks the default provider: each call makes a new fixed one, owned by the caller.
 */
#include "platform/LocationProvider.h"

#include "platform/FixedLocationProvider.h"

namespace platform {

std::unique_ptr<LocationProvider> LocationProvider::makeDefault() {
    return std::make_unique<FixedLocationProvider>();
}

}  // namespace platform
