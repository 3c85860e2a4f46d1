#pragma once
// The ad networks' SDKs (AdMob, MoPub, Audience Network, Amazon, InMobi) as the ad adapters use
// them: an interstitial per ad unit (load, ready, present from a view controller, with load, fail,
// expire, present and dismiss callbacks), a banner view per ad unit (load, automatic refresh, load
// and fail callbacks), and the networks' global set-up (Amazon's application key, InMobi's account,
// muted ads). Failures carry the network's error (domain, code and description). Callbacks are
// std::function slots the adapter sets; they run on the main queue.
//
// The stand-in records every call and opens no connection; the Amazon key and the InMobi account
// are recorded as "<redacted>" with only their last four characters ("ends_with"). Its answers are
// scripted per network name ("admob_2", else the SDK's own name "admob", else the default for all):
// fill, no fill, fail at show, expire after loading, or fill and be dismissed by the user as soon as
// it shows, each after an optional delay on the process clock. By default no network fills. An AdMob
// unit can instead be served through a custom event (CustomEventClasses.h): AdMob makes the named
// class, asks it for the ad and relays what it reports, its errors unchanged; a class it does not
// know fails the load. A filled banner is a grey box "Test banner (admob) 320x50"; a shown
// interstitial a full-screen window "Test interstitial (admob)" whose Close button (test id
// "sdk.interstitial.close") dismisses it.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Error.h"
#include "platform/sdk/AdRequest.h"
#include "platform/sdk/Recorder.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace sdk {

class InterstitialAd {
public:
    std::function<void()> onLoaded;
    std::function<void(const platform::Error& error)> onFailed;
    std::function<void()> onExpired;
    std::function<void()> onWillPresent;
    std::function<void()> onPresented;
    std::function<void()> onWillDismiss;
    std::function<void()> onDismissed;

    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isReady() const = 0;
    // Shows the ad over the application from `root`; false (and nothing shown) without a root, when
    // it is not ready, or when the network fails to show it (which it also reports through onFailed).
    virtual bool present(const std::shared_ptr<ui::ViewController>& root) = 0;
};

class BannerAd {
public:
    std::function<void()> onLoaded;
    std::function<void(const platform::Error& error)> onFailed;

    virtual ~BannerAd() = default;
    // The banner's view, empty until an ad loads.
    virtual std::shared_ptr<ui::View> view() const = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void setAutomaticRefresh(bool on) = 0;
};

class AdNetworks {
public:
    virtual ~AdNetworks() = default;
    // `network` is the name the ad settings use ("admob", "admob_2", "mopub", "facebook", "amazon");
    // Amazon's units have no identifier (its application key is registered instead).
    virtual std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& network,
                                                             const std::string& unitId) = 0;
    virtual std::shared_ptr<BannerAd> makeBanner(const std::string& network, const std::string& unitId,
                                                 ui::Size size) = 0;
    virtual void registerAmazonAppKey(const std::string& key) = 0;
    virtual void initializeInMobi(const std::string& accountId) = 0;
    virtual void setApplicationMuted(bool muted, double volume) = 0;
};

enum class AdAnswer { Fill, NoFill, FailAtShow, Expire, UserDismiss };

struct AdScript {
    AdAnswer answer = AdAnswer::NoFill;
    // Seconds on the process clock before the network answers a load.
    double delay = 0;
    // An AdMob unit served through the custom-event class of that name, with the mediation's server
    // parameter; the answer is then the custom event's. Other networks ignore it.
    std::string customEvent;
    std::string customEventParameter;

    bool operator==(const AdScript&) const = default;
};

class RecordingAdNetworks final : public AdNetworks {
public:
    explicit RecordingAdNetworks(std::shared_ptr<CallLog> log) : recorder_("ads", std::move(log)) {}

    // The answer of `network` ("admob_2", "admob", or "" for every network without its own).
    void script(const std::string& network, AdScript script) { scripts_[network] = std::move(script); }
    AdScript scriptFor(const std::string& network) const;

    // The error the stand-in of `network`'s SDK reports for a load without an ad and for an ad it
    // fails to show.
    static platform::Error noFillError(const std::string& network);
    static platform::Error showFailedError(const std::string& network);

    std::shared_ptr<InterstitialAd> makeInterstitial(const std::string& network,
                                                     const std::string& unitId) override;
    std::shared_ptr<BannerAd> makeBanner(const std::string& network, const std::string& unitId,
                                         ui::Size size) override;
    void registerAmazonAppKey(const std::string& key) override;
    void initializeInMobi(const std::string& accountId) override;
    void setApplicationMuted(bool muted, double volume) override;

private:
    Recorder recorder_;
    std::map<std::string, AdScript> scripts_;
};

}  // namespace sdk
