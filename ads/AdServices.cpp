/*
 * Reads the ad settings out of the standard settings store each time it is asked and keeps no
 * copy, so a newly stored value shows at the next call. The two orders share priorityUnder(),
 * which checks what was stored before it hands it on.
 */
#include "ads/AdServices.h"

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"

namespace {

std::vector<std::string> priorityUnder(const char* key) {
    const auto stored = platform::SettingsStore::standard().arrayForKey(key);
    if (!stored) return AdServices::defaultPriority();
    std::vector<std::string> names;
    for (const auto& name : *stored) {
        // One entry that is not text discards the whole list for the default order. A stored empty
        // list passes and stays empty.
        if (!name.is_string()) return AdServices::defaultPriority();
        names.push_back(name.get<std::string>());
    }
    return names;
}

}  // namespace

const std::vector<std::string>& AdServices::defaultPriority() {
    // Allocated once and not destroyed, so the returned reference stays valid even while the
    // process exits.
    static const auto* names =
        new std::vector<std::string>{"admob", "admob_2", "facebook", "amazon", "mopub"};
    return *names;
}

std::vector<std::string> AdServices::interstitialPriority() {
    return priorityUnder(kInterstitialPriorityKey);
}

std::vector<std::string> AdServices::bannerPriority() {
    return priorityUnder(kBannerPriorityKey);
}

std::int64_t AdServices::interstitialDeltaTimer() {
    // Presence is asked first, so that a stored 0 is returned as 0 and not replaced by the
    // default.
    if (!platform::SettingsStore::standard().objectForKey(kInterstitialDeltaTimerKey))
        return kDefaultInterstitialDeltaTimer;
    return platform::SettingsStore::standard().integerForKey(kInterstitialDeltaTimerKey);
}

void AdServices::setInterstitialDeltaTimer(std::int64_t seconds) {
    ZKUDefaults::setUserDefaultWithObject(seconds, kInterstitialDeltaTimerKey);
}

std::optional<nlohmann::json> AdServices::adRules() {
    return platform::SettingsStore::standard().dictionaryForKey(kAdRulesKey);
}

std::optional<nlohmann::json> AdServices::houseAdsBanners() {
    return platform::SettingsStore::standard().arrayForKey(kHouseAdsBannersKey);
}

std::optional<nlohmann::json> AdServices::houseAdsNativeAds() {
    return platform::SettingsStore::standard().arrayForKey(kHouseAdsNativeAdsKey);
}

std::int64_t AdServices::lastAdSettingRequestTimestamp() {
    return platform::SettingsStore::standard().integerForKey(kLastAdSettingRequestTimestampKey);
}
