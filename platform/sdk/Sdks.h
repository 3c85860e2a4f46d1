#pragma once
// The outside SDKs the application talks to, one stand-in each (this platform has none of the real
// ones): the application makes them at launch and passes them on; tests install their own set
// (scripted stand-ins on a call log of their own) through the scoped replacement.
//
// Main thread only, like the SDKs themselves.

#include <memory>

#include "platform/SharedInstance.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/AnalyticsTracker.h"
#include "platform/sdk/AppAnalytics.h"
#include "platform/sdk/CallLog.h"
#include "platform/sdk/ConversionTracker.h"
#include "platform/sdk/CrashReporter.h"
#include "platform/sdk/DeepLinkPlatform.h"
#include "platform/sdk/LocationDataSdk.h"
#include "platform/sdk/SearchAdsAttribution.h"
#include "platform/sdk/SignInService.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/sdk/StoreReview.h"

namespace sdk {

struct Sdks {
    std::shared_ptr<CrashReporter> crashReporter;
    std::shared_ptr<AnalyticsTracker> analytics;
    std::shared_ptr<AppAnalytics> appAnalytics;
    std::shared_ptr<SocialSdk> social;
    std::shared_ptr<SignInService> signIn;
    std::shared_ptr<DeepLinkPlatform> deepLinks;
    std::shared_ptr<ConversionTracker> conversion;
    std::shared_ptr<LocationDataSdk> locationData;
    std::shared_ptr<SearchAdsAttribution> searchAds;
    std::shared_ptr<AdNetworks> ads;
    std::shared_ptr<StoreReview> store;

    // The recording stand-ins, on CallLog::shared().
    static std::shared_ptr<Sdks> shared();
    using ScopedSharedForTesting = platform::SharedInstance<Sdks>::ScopedReplacement;

    // Every SDK's recording stand-in, recording into `log`; the deep-link platform's client
    // identifier from the configuration ("deep_links.client_id").
    static std::shared_ptr<Sdks> recording(std::shared_ptr<CallLog> log);
};

}  // namespace sdk
