#pragma once
// The build's ad accounts as the configuration ("ads." keys of config.json) holds them: the ad-unit
// and placement identifiers per network, format and idiom, the Amazon application key and the InMobi
// account. Each is none when the configuration has no text for it.
//
// Class operations only. Any thread. Throws std::bad_alloc.

#include <optional>
#include <string>

class AdIdentifiers {
public:
    enum class Format { Banner, Interstitial };
    enum class Idiom { Phone, Tablet };

    AdIdentifiers() = delete;

    // The first AdMob unit for "admob", the second for "admob_2"; none for any other name.
    static std::optional<std::string> admobUnit(const std::string& network, Format format);
    static std::optional<std::string> mopubUnit(Format format, Idiom idiom);
    static std::optional<std::string> facebookPlacement(Format format);
    static std::optional<std::string> amazonAppKey();
    static std::optional<std::string> inmobiAccount();
};
