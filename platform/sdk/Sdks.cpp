/*
 * Builds the full set of recording SDKs around one call log, so that calls to different SDKs end
 * up in the same record. shared() wraps the same builder with the common log.
 */
#include "platform/sdk/Sdks.h"

#include "platform/config/AppConfiguration.h"

namespace sdk {

std::shared_ptr<Sdks> Sdks::shared() {
    return platform::SharedInstance<Sdks>::get([] { return recording(CallLog::shared()); });
}

std::shared_ptr<Sdks> Sdks::recording(std::shared_ptr<CallLog> log) {
    // The members start out null and callers such as TrackedViewController dereference them
    // unchecked, so a member added to Sdks needs its assignment here too.
    auto sdks = std::make_shared<Sdks>();
    sdks->crashReporter = std::make_shared<RecordingCrashReporter>(log);
    sdks->analytics = std::make_shared<RecordingAnalyticsTracker>(log);
    sdks->appAnalytics = std::make_shared<RecordingAppAnalytics>(log);
    sdks->social = std::make_shared<RecordingSocialSdk>(log);
    sdks->signIn = std::make_shared<RecordingSignInService>(log);
    sdks->deepLinks = std::make_shared<RecordingDeepLinkPlatform>(
        log, platform::AppConfiguration::text("deep_links.client_id"));
    sdks->conversion = std::make_shared<RecordingConversionTracker>(log);
    sdks->locationData = std::make_shared<RecordingLocationDataSdk>(log);
    sdks->searchAds = std::make_shared<RecordingSearchAdsAttribution>(log);
    sdks->ads = std::make_shared<RecordingAdNetworks>(log);
    // Needs shared ownership: presentProductSheet binds its button through weak_from_this().
    sdks->store = std::make_shared<RecordingStoreReview>(log);
    return sdks;
}

}  // namespace sdk
