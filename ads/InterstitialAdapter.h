#pragma once
// One ad network's interstitial behind one small state machine, so that an interstitial object can
// try the networks one after another without knowing any SDK:
//
//   0 created -> 1 loading -> 3 ad loaded -> 4 ad on screen -> 5 ad dismissed
//                          \-> 2 failed      (3 -> 2 when the show fails)
//
// Setting the state calls the delegate's operation of that state (InterstitialAdapterDelegate.h);
// the caller sets state 0 after making the adapter, which asks the object to load it. Every failure
// (no identifier from the host, no SDK object, load failed, ad expired, not ready or no presenting
// controller at show time) is state 2 and nothing more. After state 2 or 5 the object drops the
// adapter; each attempt makes a new one.
//
// A subclass per network reaches its SDK through sdk::Sdks::shared()->ads and asks the host
// (AdServicesDelegate) for its unit and the device's position, which goes with a request only when
// known (latitude or longitude not 0).
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <functional>
#include <memory>
#include <string>

#include "ads/AdServicesDelegate.h"
#include "ads/InterstitialAdapterDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/AdNetworks.h"

class InterstitialAdapter : public std::enable_shared_from_this<InterstitialAdapter> {
public:
    static constexpr int kStateCreated = 0;
    static constexpr int kStateLoading = 1;
    static constexpr int kStateFailed = 2;
    static constexpr int kStateLoaded = 3;
    static constexpr int kStateShowing = 4;
    static constexpr int kStateDismissed = 5;

    // The adapter of a network name: AdMob for "admob", "admob_2" and "admob_3", MoPub for "mopub",
    // Audience Network for "facebook"; none for any other name, "amazon" included. Its state is
    // still to be set.
    static std::shared_ptr<InterstitialAdapter> adapterForNetwork(
        const std::string& networkName, platform::WeakDelegate<InterstitialAdapterDelegate> delegate,
        platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type);

    // `type` is the asking object's (0 default, 1 zapping, 2 timer), passed to the host with each
    // identifier question.
    InterstitialAdapter(std::string networkName, platform::WeakDelegate<InterstitialAdapterDelegate> delegate,
                        platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type);
    virtual ~InterstitialAdapter() = default;
    InterstitialAdapter(const InterstitialAdapter&) = delete;
    InterstitialAdapter& operator=(const InterstitialAdapter&) = delete;

    const std::string& networkName() const { return networkName_; }
    int type() const { return type_; }
    int state() const { return state_; }
    void setState(int state);

    virtual void load() {}
    // Whether an ad is being shown. The base answers whether one is loaded (state 3), and a network
    // adapter that hears no answers no at once, touching nothing.
    virtual bool show() { return state_ == kStateLoaded; }
    // Forgets the object, the host and the network's ad.
    virtual void destroy();

protected:
    const platform::WeakDelegate<AdServicesDelegate>& adServicesDelegate() const {
        return adServicesDelegate_;
    }
    static sdk::AdNetworks& networks();
    // The host's position for a request, when it is known; with or without its accuracy.
    enum class Accuracy { Without, With };
    sdk::AdRequest locationRequest(Accuracy accuracy) const;
    // The network's ad, which this adapter listens to: its load, failure and dismissal reports; a
    // network adds what else it reports with onReport().
    const std::shared_ptr<sdk::InterstitialAd>& ad() const { return ad_; }
    void setAd(std::shared_ptr<sdk::InterstitialAd> ad);
    enum class Report { Failed, Shown };
    std::function<void()> onReport(Report report);
    // Shows the ad from the host's presenting controller: without one, or with an ad that is not
    // ready, state 2 and no; state 4 at once when the network reports nothing on showing.
    enum class Shown { AtOnce, WhenReported };
    bool present(Shown shown);

private:
    // Each report counts only in the state it can follow.
    void adLoaded();
    void adFailed();
    void adShown();
    void adDismissed();

    const std::string networkName_;
    platform::WeakDelegate<InterstitialAdapterDelegate> delegate_;
    platform::WeakDelegate<AdServicesDelegate> adServicesDelegate_;
    const int type_;
    int state_ = kStateCreated;
    std::shared_ptr<sdk::InterstitialAd> ad_;
};
