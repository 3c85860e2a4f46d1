#pragma once
// The advertising layer as the main content controller uses it, until the ads issues build it: the
// start of the banner and interstitials with the controller as their host, the interstitial asked
// for by kind (6: a station switch), and the number of usage sessions, which the session manager
// keeps under the settings key "kSessionNumber" (ZKUDefaults::getSessionsNumber). Each call but
// the session count records itself in a call log (as "ads" calls), so that tests read where it
// stands among the controller's steps. As each owner lands, the controller calls it instead and its
// operation leaves here.
//
// The shared instance records into a log of its own; tests install one on a log they read.
// Main thread only. Nothing here throws but std::bad_alloc.

#include <cstdint>
#include <memory>

#include "platform/SharedInstance.h"
#include "platform/sdk/CallLog.h"

class PendingAdsLayer {
public:
    // The interstitial kinds the ads layer tells apart that the shell asks for.
    static constexpr int kRadiosMenu = 0;
    static constexpr int kPodcastsMenu = 1;
    static constexpr int kOtherMenus = 2;
    static constexpr int kStationSwitch = 6;

    explicit PendingAdsLayer(std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>())
        : log_(std::move(log)) {}

    static std::shared_ptr<PendingAdsLayer> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<PendingAdsLayer>::ScopedReplacement;

    const std::shared_ptr<sdk::CallLog>& log() const { return log_; }

    // The banner and the interstitials start, with their timer rule on or off.
    void startBannerAndInterstitial(bool withTimer) {
        log_->record("ads", "startBannerAndInterstitial", {{"timer", withTimer}});
    }
    // The ads layer decides whether one shows.
    void showInterstitial(int kind) { log_->record("ads", "showInterstitial", {{"kind", kind}}); }
    // The usage sessions so far.
    static std::int64_t getNumberSession();

private:
    std::shared_ptr<sdk::CallLog> log_;
};
