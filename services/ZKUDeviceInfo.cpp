/*
 * Forwards device facts to ZKIDeviceInfo and derives two answers here, the China test and the
 * language, from the current locale. Nothing is cached in this class.
 */
#include "services/ZKUDeviceInfo.h"

#include "platform/device/DeviceFacts.h"
#include "services/ZKIDeviceInfo.h"

std::string ZKUDeviceInfo::guid() {
    return ZKIDeviceInfo::guid();
}
std::string ZKUDeviceInfo::serialNumber() {
    return ZKIDeviceInfo::serialNumber();
}
std::string ZKUDeviceInfo::currentLocale() {
    return ZKIDeviceInfo::currentLocale();
}
std::optional<std::string> ZKUDeviceInfo::currentCountryCode() {
    return ZKIDeviceInfo::currentCountryCode();
}
std::string ZKUDeviceInfo::OSVersion() {
    return ZKIDeviceInfo::OSVersion();
}
std::string ZKUDeviceInfo::deviceType() {
    return ZKIDeviceInfo::deviceType();
}
std::string ZKUDeviceInfo::hardwareModel() {
    return ZKIDeviceInfo::hardwareModel();
}
ZKUDeviceInfo::Size ZKUDeviceInfo::screenSize() {
    return ZKIDeviceInfo::screenSize();
}

// The region decides, not the language: "en_CN" gives "cn" and true, "zh_TW" gives "tw" and false.
// A locale without a region counts as not China.
bool ZKUDeviceInfo::currentCountryIsChina() {
    // currentCountryCode() is lower case already.
    auto code = currentCountryCode();
    return code && *code == "cn";
}

std::string ZKUDeviceInfo::currentLanguage() {
    return platform::DeviceFacts::currentLocale().language;
}
