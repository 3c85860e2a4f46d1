#pragma once
// The device facts behind ZKUDeviceInfo, read from the platform (platform/device/DeviceFacts.h). Callers
// ask ZKUDeviceInfo, not this class.
//
// Threads and throws: as ZKUDeviceInfo.

#include <optional>
#include <string>

#include "services/ZKUDeviceInfo.h"

class ZKIDeviceInfo : public ZKUDeviceInfo {
public:
    static std::string guid();
    static std::string serialNumber();
    static std::string currentLocale();
    static std::optional<std::string> currentCountryCode();
    static std::string OSVersion();
    static std::string deviceType();
    static std::string hardwareModel();
    static Size screenSize();
};
