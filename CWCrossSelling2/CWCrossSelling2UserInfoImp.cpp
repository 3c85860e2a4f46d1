/*
 * Gathers the device and application facts that go out with a ping into one flat JSON object with
 * short keys. userSettings() calls the static readers one after another, and each of these asks
 * the platform layer again, so no state is shared between calls. Only the country, the language
 * and the device identifier can be left out; the other keys are set on every call.
 */
#include "CWCrossSelling2/CWCrossSelling2UserInfoImp.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/Clock.h"
#include "platform/storage/SettingsStore.h"
#include "platform/text/URL.h"

using platform::DeviceFacts;

nlohmann::json CWCrossSelling2UserInfoImp::userSettings() {
    nlohmann::json settings = nlohmann::json::object();
    settings["at"] = appVersionString();
    settings["ab"] = appBuildstring();
    settings["dm"] = deviceModel();
    settings["dp"] = deviceDisplayText();
    settings["to"] = UTCOffset();
    if (auto country = countryCode()) settings["c"] = *country;
    if (auto language = languageCode(); !language.empty()) settings["l"] = language;
    settings["lc"] = locale();
    // Read once and kept, so that "u" and "ou" come from the same answer; a second call would open
    // the store again and could end differently.
    auto identifier = UDID();
    if (identifier) settings["u"] = *identifier;
    settings["ot"] = OSVersionText();
    settings["ou"] = identifier.has_value();
    return settings;
}

std::string CWCrossSelling2UserInfoImp::appVersionString() {
    return urlEncodeString(platform::AppInfo::shortVersion());
}

std::string CWCrossSelling2UserInfoImp::appBuildstring() {
    return urlEncodeString(platform::AppInfo::buildVersion());
}

std::string CWCrossSelling2UserInfoImp::deviceModel() {
    return DeviceFacts::model();
}

std::string CWCrossSelling2UserInfoImp::deviceDisplayText() {
    const auto screen = DeviceFacts::screen();
    // The casts cut off any fraction: a screen of 390.5 by 844 points gives ".844.390".
    const auto longer = static_cast<long>(std::max(screen.width, screen.height));
    const auto shorter = static_cast<long>(std::min(screen.width, screen.height));
    // Two 64-bit numbers of up to 20 characters, two dots and the closing zero need 43 bytes, so
    // nothing is cut off.
    char text[48];
    std::snprintf(text, sizeof text, ".%ld.%ld", longer, shorter);
    return text;
}

long CWCrossSelling2UserInfoImp::UTCOffset() {
    return DeviceFacts::secondsFromGMT(platform::Clock::current()->wallNow());
}

std::optional<std::string> CWCrossSelling2UserInfoImp::countryCode() {
    return DeviceFacts::currentLocale().region;
}

std::string CWCrossSelling2UserInfoImp::languageCode() {
    return DeviceFacts::currentLocale().language;
}

// An empty language leaves the underscore in front, as in "_FR", so "lc" is set even when "l" is
// not.
std::string CWCrossSelling2UserInfoImp::locale() {
    // The service has always received the platform's text for a missing value here.
    return languageCode() + "_" + countryCode().value_or("(null)");
}

std::optional<std::string> CWCrossSelling2UserInfoImp::UDID() {
    try {
        platform::SettingsStore store(CWCrossSelling2Files::file(CWCrossSelling2Files::kDeviceIdentifier));
        return DeviceFacts::vendorIdentifier(store);
    } catch (const std::exception&) {
        // No random source: the pings go out without "u".
        return std::nullopt;
    }
}

bool CWCrossSelling2UserInfoImp::isUsingSharedDeviceIdentifier() {
    return UDID().has_value();
}

std::string CWCrossSelling2UserInfoImp::OSVersionText() {
    return DeviceFacts::osVersion();
}

std::string CWCrossSelling2UserInfoImp::urlEncodeString(std::string_view text) {
    return platform::percentEncoded(text, platform::isUnreservedCharacter);
}
