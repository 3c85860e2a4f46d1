#pragma once
// What an ad network's SDK is told with a load: the device's position, passed only when it is known,
// and, for the Amazon SDK, whether it may use the device's position itself.

#include <optional>

namespace sdk {

struct AdRequest {
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    std::optional<double> accuracy{};
    // The Amazon SDK's load option.
    bool useGeolocation = false;
};

}  // namespace sdk
