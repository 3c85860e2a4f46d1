#include "ads/AdServices.h"

#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"

namespace {

platform::SettingsStore& store() {
    return platform::SettingsStore::standard();
}

std::vector<std::string> priorityUnder(const char* key) {
    const auto stored = store().arrayForKey(key);
    if (!stored) return AdServices::defaultPriority();
    std::vector<std::string> names;
    for (const auto& name : *stored) {
        if (!name.is_string()) return AdServices::defaultPriority();
        names.push_back(name.get<std::string>());
    }
    return names;
}

}  // namespace

const std::vector<std::string>& AdServices::defaultPriority() {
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
    if (!store().objectForKey(kInterstitialDeltaTimerKey)) return kDefaultInterstitialDeltaTimer;
    return store().integerForKey(kInterstitialDeltaTimerKey);
}

void AdServices::setInterstitialDeltaTimer(std::int64_t seconds) {
    ZKUDefaults::setUserDefaultWithObject(seconds, kInterstitialDeltaTimerKey);
}

std::optional<nlohmann::json> AdServices::adRules() {
    return store().dictionaryForKey(kAdRulesKey);
}

std::optional<nlohmann::json> AdServices::houseAdsBanners() {
    return store().arrayForKey(kHouseAdsBannersKey);
}

std::optional<nlohmann::json> AdServices::houseAdsNativeAds() {
    return store().arrayForKey(kHouseAdsNativeAdsKey);
}

std::int64_t AdServices::lastAdSettingRequestTimestamp() {
    return store().integerForKey(kLastAdSettingRequestTimestampKey);
}
