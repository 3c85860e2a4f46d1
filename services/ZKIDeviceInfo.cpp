/*
 * Answers questions about the device from DeviceFacts and holds no state of its own; only the
 * device type is a constant here.
 */
#include "services/ZKIDeviceInfo.h"

#include "platform/device/DeviceFacts.h"
#include "platform/text/Text.h"

using platform::DeviceFacts;

std::string ZKIDeviceInfo::guid() {
    return DeviceFacts::randomUuid();
}

std::string ZKIDeviceInfo::serialNumber() {
    return DeviceFacts::vendorIdentifier();
}

std::string ZKIDeviceInfo::currentLocale() {
    auto locale = DeviceFacts::currentLocale();
    // Without a region the language stands alone rather than with an empty or made-up region.
    if (!locale.region || locale.region->empty()) return locale.language;
    // Language "en" with region "US" gives "en_US".
    return locale.language + "_" + *locale.region;
}

std::optional<std::string> ZKIDeviceInfo::currentCountryCode() {
    auto region = DeviceFacts::currentLocale().region;
    // A missing and an empty region both give none, so a caller never receives an empty code; "US"
    // comes out as "us".
    if (!region || region->empty()) return std::nullopt;
    return platform::asciiLowercased(*region);
}

std::string ZKIDeviceInfo::OSVersion() {
    return DeviceFacts::osVersion();
}

std::string ZKIDeviceInfo::deviceType() {
    return "ios";
}

std::string ZKIDeviceInfo::hardwareModel() {
    return DeviceFacts::model();
}

ZKUDeviceInfo::Size ZKIDeviceInfo::screenSize() {
    auto screen = DeviceFacts::screen();
    return {screen.width, screen.height};
}
