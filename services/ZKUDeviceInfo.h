#pragma once
// The device facts that requests to the web service carry, and the China test used by the country
// and region rules. Callers always ask this class; it answers the language and the China test
// itself and hands every other fact over to ZKIDeviceInfo, which reads the platform's facts.
//
// Threads: any thread (the facts read the environment, see platform/device/DeviceFacts.h). Throws
// std::system_error when the system has no random source (guid, serialNumber) and std::bad_alloc.

#include <optional>
#include <string>

class ZKUDeviceInfo {
public:
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    // A new random UUID in its standard text form, different at every call.
    static std::string guid();
    // This installation's vendor identifier.
    static std::string serialNumber();
    // The current locale's language, "_" and region ("en_GB"); the language alone when the locale
    // has no region.
    static std::string currentLocale();
    // The current locale's region in lower case; none when the locale has none.
    static std::optional<std::string> currentCountryCode();
    static std::string OSVersion();
    // Always "ios": the service knows this system's requests by it.
    static std::string deviceType();
    static std::string hardwareModel();
    // The main screen's size in points.
    static Size screenSize();

    // Whether the locale's region is China ("cn" in lower case).
    static bool currentCountryIsChina();
    // The current locale's language ("en").
    static std::string currentLanguage();
};
