#pragma once
// The ad settings kept in the standard settings store: the networks' orders, the interstitial timer's
// interval, the last rules, the house ads and when the last answer was applied. An order that is
// absent or not a list of names reads as the default order; an absent interval as 600 s.
//
// Class operations only. Any thread (the ads layer calls them on the main one). Throws
// std::bad_alloc. Every write goes through ZKUDefaults::setUserDefaultWithObject, which writes the
// store at once.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class AdServices {
public:
    static constexpr const char* kInterstitialPriorityKey = "k_ad_services_interstitial_priority";
    static constexpr const char* kBannerPriorityKey = "k_ad_banner_priority";
    static constexpr const char* kInterstitialDeltaTimerKey = "k_ad_services_interstitial_delta_timer";
    static constexpr const char* kAdRulesKey = "k_ad_services_ad_rules";
    static constexpr const char* kHouseAdsBannersKey = "k_ad_services_house_ads_banners";
    static constexpr const char* kHouseAdsNativeAdsKey = "k_ad_services_house_ads_native_ads";
    static constexpr const char* kLastAdSettingRequestTimestampKey = "k_last_adsetting_request_timestamp";
    static constexpr std::int64_t kDefaultInterstitialDeltaTimer = 600;

    AdServices() = delete;

    // "admob", "admob_2", "facebook", "amazon", "mopub".
    static const std::vector<std::string>& defaultPriority();

    static std::vector<std::string> interstitialPriority();
    static std::vector<std::string> bannerPriority();
    static std::int64_t interstitialDeltaTimer();
    static void setInterstitialDeltaTimer(std::int64_t seconds);
    // The last "ad" object of an answer.
    static std::optional<nlohmann::json> adRules();
    static std::optional<nlohmann::json> houseAdsBanners();
    static std::optional<nlohmann::json> houseAdsNativeAds();
    // Seconds since 1970, truncated; 0 when no answer was ever applied.
    static std::int64_t lastAdSettingRequestTimestamp();
};
