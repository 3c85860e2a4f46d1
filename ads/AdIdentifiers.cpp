/*
 * Builds the configuration key for an ad network's identifier and looks it up. Each public method
 * puts its key together and leaves the lookup to configured(), which turns an empty text into
 * none, so a caller needs only one test.
 */
#include "ads/AdIdentifiers.h"

#include "platform/config/AppConfiguration.h"

namespace {

std::optional<std::string> configured(const std::string& name) {
    auto value = platform::AppConfiguration::text("ads." + name);
    if (value.empty()) return std::nullopt;
    return value;
}

const char* formatName(AdIdentifiers::Format format) {
    return format == AdIdentifiers::Format::Banner ? "banner" : "interstitial";
}

}  // namespace

std::optional<std::string> AdIdentifiers::admobUnit(const std::string& network, Format format) {
    if (network != "admob" && network != "admob_2") return std::nullopt;
    // "admob_2" with Format::Banner reads the key "ads.admob_2_banner_unit".
    return configured(network + "_" + formatName(format) + "_unit");
}

std::optional<std::string> AdIdentifiers::mopubUnit(Format format, Idiom idiom) {
    // An interstitial on a tablet reads "ads.mopub_interstitial_unit_tablet".
    return configured(std::string("mopub_") + formatName(format) + "_unit_" +
                      (idiom == Idiom::Tablet ? "tablet" : "phone"));
}

std::optional<std::string> AdIdentifiers::facebookPlacement(Format format) {
    return configured(std::string("facebook_") + formatName(format) + "_placement");
}

std::optional<std::string> AdIdentifiers::amazonAppKey() {
    return configured("amazon_app_key");
}

std::optional<std::string> AdIdentifiers::inmobiAccount() {
    return configured("inmobi_account_id");
}
