#pragma once
// The one entry point of the advertising layer. It fetches the ad settings every eight hours and
// keeps them in the settings store (AdServices.h), so that an answer also applies from the next
// launch on; it owns the interstitial and banner wrappers; it decides per kind of user action
// whether an interstitial may be asked for; and it answers the banner objects from its host
// (AdServicesDelegate, the main content controller), which it holds for the life of the process.
//
// Settings fetch (at the start and at every tick of the 28800 s timer): nothing when the last answer
// was applied less than 28800 s ago (kFetchSlack less: the answer comes a little after the tick that
// asked for it); else through the host's makeAdSettingRequest: when it has one, or a GET of the
// host's getAdSettingsUrl (HTTPRequest) when it has that. An answer stores the time, then its "ad"
// rules (applied at once), "banners" (then K_HOUSE_ADS_CHANGED_NOTIFICATION), "native_ads" (then
// K_HOUSE_ADS_NATIVE_ADS_CHANGED_NOTIFICATION) and the networks' orders of "ad_network_priorities",
// which only the next wrapper made uses. An answer that is not of that shape, a fetched answer
// whose status is not 200 or whose "error_code" is not 0, and a failed request store nothing and
// keep the time, so the next tick or launch asks again.
//
// Interstitial kinds: 0 radios menu, 1 podcasts menu, 2 other menus, 3 news, 4 globe, 5 alerts,
// 6 station switch, 7 play button. Nothing shows while "show_interstitials" is off; kinds 0 to 3 and
// 6 need their flag on, kinds 4 and 5 need their flag off, kind 7 and above have no flag.
//
// Every interstitial request ("ads" "showInterstitial" with its kind) and the wrappers' stand-ins'
// calls are recorded in the call log the manager is given (a log of its own for the shared
// instance: they are no outside SDK's calls); the InMobi account comes from the configuration.
//
// Main thread only. Throws std::bad_alloc.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ads/AdServicesDelegate.h"
#include "ads/BannerObjectDelegate.h"
#include "ads/BannerWrapper.h"
#include "ads/HTTPRequest.h"
#include "ads/HTTPRequestDelegate.h"
#include "ads/InterstitialWrapper.h"
#include "platform/SharedInstance.h"
#include "platform/runloop/Timer.h"
#include "platform/sdk/CallLog.h"

class AdServicesManager : public HTTPRequestDelegate,
                          public BannerObjectDelegate,
                          public std::enable_shared_from_this<AdServicesManager> {
public:
    static constexpr const char* kHouseAdsChangedNotification = "K_HOUSE_ADS_CHANGED_NOTIFICATION";
    static constexpr const char* kHouseAdsNativeAdsChangedNotification =
        "K_HOUSE_ADS_NATIVE_ADS_CHANGED_NOTIFICATION";
    static constexpr std::int64_t kAdSettingsRefreshInterval = 28800;
    // How much sooner than the refresh interval a tick may fetch again.
    static constexpr std::int64_t kFetchSlack = 60;

    // The interstitial kinds, by the user action that asks.
    static constexpr int kRadiosMenu = 0;
    static constexpr int kPodcastsMenu = 1;
    static constexpr int kOtherMenus = 2;
    static constexpr int kNews = 3;
    static constexpr int kGlobe = 4;
    static constexpr int kAlerts = 5;
    static constexpr int kStationSwitch = 6;
    static constexpr int kPlayButton = 7;

    // The rules of the "ad" object, with their values before any answer.
    struct Rules {
        bool popup_menu_radios = false;
        bool popup_menu_podcasts = false;
        bool popup_menu_tops = false;
        bool popup_menu_news = false;
        bool popup_menu_globe = false;
        bool popup_menu_alerts = false;
        bool popup_when_zapping = true;
        int show_interstitial_every = 3;
        bool show_interstitals = true;
        bool show_banners = true;
        bool show_nativeAds = true;
        bool operator==(const Rules&) const = default;
    };

    // Applies the stored rules, initialises the InMobi SDK and makes the AdMob custom events known.
    explicit AdServicesManager(std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>());
    ~AdServicesManager() override;

    static std::shared_ptr<AdServicesManager> shareInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<AdServicesManager>::ScopedReplacement;

    // Whether `answer` has the shape of the settings: an object whose "ad", "banners", "native_ads"
    // and "ad_network_priorities" members, when present, hold what they should.
    static bool isSettingsAnswer(const nlohmann::json& answer);

    const Rules& rules() const { return rules_; }
    bool interstitialUseTimer() const { return interstitialUseTimer_; }
    const std::shared_ptr<AdServicesDelegate>& adDelegate() const { return adDelegate_; }
    const std::shared_ptr<InterstitialWrapper>& interstitialWrapper() const { return interstitialWrapper_; }
    const std::shared_ptr<BannerWrapper>& bannerWrapper() const { return bannerWrapper_; }
    // Where the requests and the wrappers' stand-ins are recorded.
    const std::shared_ptr<sdk::CallLog>& eventLog() const { return log_; }
    bool isSettingsTimerRunning() const { return adSettingsTimer_.isValid(); }

    // The start of the main content controller: both formats, the settings fetch and its timer.
    void startBannerAndInterstitial(bool useTimer, std::shared_ptr<AdServicesDelegate> delegate);
    void startWithDelegate(std::shared_ptr<AdServicesDelegate> delegate);
    void startInterstitial(bool useTimer, std::shared_ptr<AdServicesDelegate> delegate);
    void startBanner(std::shared_ptr<AdServicesDelegate> delegate);
    void stop();

    // A user action of `kind` may bring an interstitial.
    void showInterstitial(int kind);
    void pauseInterstitials();
    void resumeInterstitials();
    // Passed on only while the timer rule is on. A started manager gets each session's interval from
    // the session manager.
    void setInterstitialDeltaTimer(int seconds);
    void setInterstitialDeltaZapping(int count);

    void makeAdSettingRequest();
    // Stores and applies an answer; false (nothing stored) when it is not of the settings' shape.
    bool setAdSettingsProperties(const nlohmann::json& answer);
    void setAdRules(const nlohmann::json& rules);

    // HTTPRequestDelegate.
    void requestReceivedData(HTTPRequest& request, const std::string& data) override;
    void requestFailed(HTTPRequest& request, const std::optional<platform::Error>& error) override;

    // BannerObjectDelegate: the host's answers.
    std::optional<std::string> getAdmobId(const std::string& network) override;
    std::optional<std::string> getMopubId() override;
    std::optional<std::string> getFacebookId() override;
    float getLatitude() override;
    float getLongitude() override;
    float getHorizontalAccuracy() override;
    std::shared_ptr<ui::View> getBannerView() override;
    std::shared_ptr<ui::ViewController> getViewController() override;
    int getBannerSize() override;
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                     long value) override;
    void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) override;
    void bannerWillAppear() override;
    void bannerWillDisappear() override;

    bool respondsToSelector(std::string_view selector) const override;

    // Makes the settings request trust this PEM file's authorities (tests of the loopback server).
    void setCertificateAuthorityFileForTesting(std::string file) {
        certificateAuthorityFile_ = std::move(file);
    }

private:
    // The host when it implements the optional `selector`.
    AdServicesDelegate* hostResponding(std::string_view selector) const;
    void makeInterstitialWrapper();
    void dropInterstitialWrapper();
    void makeBannerWrapper();
    void dropBannerWrapper();

    Rules rules_;
    bool interstitialUseTimer_ = false;
    std::shared_ptr<AdServicesDelegate> adDelegate_;
    std::shared_ptr<HTTPRequest> adSettingsRequest_;
    platform::Timer adSettingsTimer_;
    std::shared_ptr<InterstitialWrapper> interstitialWrapper_;
    std::shared_ptr<BannerWrapper> bannerWrapper_;
    std::shared_ptr<sdk::CallLog> log_;
    std::string certificateAuthorityFile_;
};
