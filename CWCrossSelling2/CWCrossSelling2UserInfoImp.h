#pragma once
// The device attributes every ping may carry, from the platform's device facts:
//
//   "at"  the application's short version, percent-escaped (urlEncodeString)
//   "ab"  the application's build version, percent-escaped
//   "dm"  the device model
//   "dp"  ".<longer side>.<shorter side>" of the main screen in whole points, whatever the orientation
//   "to"  the local time zone's offset from GMT in seconds, now (process clock)
//   "c"   the locale's country code, when the locale has one
//   "l"   the locale's language code
//   "lc"  "<language>_<country>", with "(null)" for a missing country
//   "u"   this installation's device identifier (UDID)
//   "ot"  the OS version
//   "ou"  whether "u" is present
//
// The hash of a network card's hardware address is never read: that is a hardware fingerprint, and
// the service takes its absence as a device without one. "u" is a random UUID made on first use
// and kept in the library's folder, so it stays the same from run to run and says nothing about the
// hardware.
//
// Nothing is cached. Called on the library's queue; the static operations from any thread. Throws
// std::bad_alloc.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "CWCrossSelling2/CWCrossSelling2UserInfo.h"

class CWCrossSelling2UserInfoImp final : public CWCrossSelling2UserInfo {
public:
    nlohmann::json userSettings() override;

    static std::string appVersionString();
    static std::string appBuildstring();
    static std::string deviceModel();
    static std::string deviceDisplayText();
    static long UTCOffset();
    static std::optional<std::string> countryCode();
    static std::string languageCode();
    static std::string locale();
    // This installation's identifier; none when none could be made or kept.
    static std::optional<std::string> UDID();
    static bool isUsingSharedDeviceIdentifier();
    static std::string OSVersionText();
    // `text` with every byte but RFC 3986's unreserved characters percent-escaped.
    static std::string urlEncodeString(std::string_view text);
};
