#pragma once
// Facts about the device that requests to the web service carry, in place of
// the phone platform's locale, device and screen information.
//
// The locale comes from the environment the way the C library finds the
// language of messages: LC_ALL, then LC_MESSAGES, then LANG, the first that is
// set and not empty. "en_GB.UTF-8" gives the identifier "en_GB", language "en"
// and region "GB"; "pt.UTF-8" gives "pt" with no region; "C", "POSIX", nothing
// at all, or a name that is not a locale gives "en_US". Tests set these
// variables (tests/support/ScopedEnv.h) to pick a locale.
//
// Threads: any thread; nothing is cached except the vendor identifier, which
// lives in the settings store. Reads the environment, so it must not run while
// another thread changes it. Throws std::system_error when the system has no
// random source (randomUuid, vendorIdentifier) and std::bad_alloc.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SettingsStore;

class DeviceFacts {
public:
    struct Locale {
        std::string identifier;             // "en_GB", or "pt" when there is no region
        std::string language;               // lower case, "en"
        std::optional<std::string> region;  // upper case ("GB") or three digits ("419")
    };

    // Size of the main screen in points, and pixels per point.
    struct Screen {
        double width = 375;
        double height = 667;
        double scale = 2;
    };

    static Locale currentLocale();

    // The user's languages in order of preference, as language tags ("fr-FR", "de"): the entries
    // of LANGUAGE that name a locale, else the current locale's identifier alone.
    static std::vector<std::string> preferredLanguages();

    // The application's localisations: the names of the tables in the resource folder's "l10n"
    // ("en", "fr", "pt_br"), sorted.
    static std::vector<std::string> appLocalizations();
    // The first of the application's preferred localisations: the first of the user's preferred
    // languages that has a table (with its region, else the language alone), else the development
    // localisation "en", else any table; "" when the application has none.
    static std::string preferredLocalization();
    static constexpr const char* kDevelopmentLocalization = "en";

    // The time zone's name, "Europe/Paris": from TZ, else the zone that
    // /etc/localtime links to, else /etc/timezone, else "UTC".
    static std::string timeZoneName();

    // The local time zone's offset from GMT at `when`, in seconds (7200 for Paris in summer): from
    // TZ as it stands at the call, else the system's zone.
    static long secondsFromGMT(std::chrono::system_clock::time_point when);

    // The operating system's version: VERSION_ID of /etc/os-release, else the
    // kernel release.
    static std::string osVersion();

    // The machine's model name from its firmware tables, else its architecture ("x86_64").
    static std::string model();

    // 375 x 667 points at scale 2, or the points of ZKX_SCREEN_SIZE=<width>x<height>
    // (positive numbers, "1024x768") at scale 2.
    static Screen screen();

    // This installation's identifier: a random UUID made on first use and kept
    // in `store` (by default the standard settings store) under
    // kVendorIdentifierKey, so that every later call and process gets it again.
    static std::string vendorIdentifier();
    static std::string vendorIdentifier(SettingsStore& store);
    static constexpr const char* kVendorIdentifierKey = "platform.vendorIdentifier";

    // A new random (version 4) UUID in upper-case text, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    static std::string randomUuid();
};

}  // namespace platform
