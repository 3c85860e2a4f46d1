/*
 * Chooses the adapter class for a network name and turns the reports of that network's ad into
 * state changes the delegate hears. A subclass hands its ad to setAd(), which attaches the
 * callbacks, and shows it through present(). The callbacks go through small handlers that check
 * the current state, so late or repeated reports change nothing. destroy() cuts the links to
 * delegate, host and ad.
 */
#include "ads/InterstitialAdapter.h"

#include "ads/AdmobInterstitialAdapter.h"
#include "ads/FacebookInterstitialAdapter.h"
#include "ads/MopubInterstitialAdapter.h"
#include "platform/runloop/BindWeak.h"
#include "platform/sdk/Sdks.h"

std::shared_ptr<InterstitialAdapter> InterstitialAdapter::adapterForNetwork(
    const std::string& networkName, platform::WeakDelegate<InterstitialAdapterDelegate> delegate,
    platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type) {
    if (networkName == "admob" || networkName == "admob_2" || networkName == "admob_3") {
        return std::make_shared<AdmobInterstitialAdapter>(networkName, std::move(delegate),
                                                          std::move(adServicesDelegate), type);
    }
    if (networkName == "mopub") {
        return std::make_shared<MopubInterstitialAdapter>(networkName, std::move(delegate),
                                                          std::move(adServicesDelegate), type);
    }
    if (networkName == "facebook") {
        return std::make_shared<FacebookInterstitialAdapter>(networkName, std::move(delegate),
                                                             std::move(adServicesDelegate), type);
    }
    return nullptr;
}

InterstitialAdapter::InterstitialAdapter(std::string networkName,
                                         platform::WeakDelegate<InterstitialAdapterDelegate> delegate,
                                         platform::WeakDelegate<AdServicesDelegate> adServicesDelegate,
                                         int type)
    : networkName_(std::move(networkName)),
      delegate_(std::move(delegate)),
      adServicesDelegate_(std::move(adServicesDelegate)),
      type_(type) {}

// Stores the state before telling the delegate, because the operation can re-enter: state 0 leads
// to onInitialize(), where the object may call load() and move the state on. Nothing is touched
// after the call.
void InterstitialAdapter::setState(int state) {
    state_ = state;
    using Delegate = InterstitialAdapterDelegate;
    switch (state) {
        case kStateCreated:
            delegate_.callOptional("onInitialize", &Delegate::onInitialize);
            break;
        case kStateFailed:
            delegate_.callOptional("onError", &Delegate::onError);
            break;
        case kStateLoaded:
            delegate_.callOptional("onReadyToShow", &Delegate::onReadyToShow);
            break;
        case kStateShowing:
            delegate_.callOptional("onShow", &Delegate::onShow);
            break;
        case kStateDismissed:
            delegate_.callOptional("onDismiss", &Delegate::onDismiss);
            break;
        default:
            break;
    }
}

void InterstitialAdapter::destroy() {
    // With the delegate gone, a state set later is stored but reported to nobody.
    adServicesDelegate_.reset();
    delegate_.reset();
    ad_.reset();
}

sdk::AdNetworks& InterstitialAdapter::networks() {
    return *sdk::Sdks::shared()->ads;
}

sdk::AdRequest InterstitialAdapter::locationRequest(Accuracy accuracy) const {
    const float latitude = adServicesDelegate_.call(&AdServicesDelegate::getLatitude).value_or(0);
    const float longitude = adServicesDelegate_.call(&AdServicesDelegate::getLongitude).value_or(0);
    sdk::AdRequest request;
    // The host answers 0, 0 before the first fix: no position, rather than a wrong one.
    if (latitude == 0 && longitude == 0) return request;
    // Only the exact pair 0, 0 is dropped; latitude 0 with longitude 9.5 is a place on the equator
    // and is sent.
    request.latitude = latitude;
    request.longitude = longitude;
    if (accuracy == Accuracy::With)
        request.accuracy = adServicesDelegate_.call(&AdServicesDelegate::getHorizontalAccuracy).value_or(0);
    return request;
}

bool InterstitialAdapter::present(Shown shown) {
    // Named with its class to skip the virtual call: a subclass show() that relies on present()
    // would otherwise recurse. Outside state 3 the answer is no, with the state unchanged.
    if (!InterstitialAdapter::show()) return false;
    // The object may drop this adapter, and it its ad, on any report the SDK makes while showing.
    const auto self = shared_from_this();
    const auto ad = ad_;
    const auto root = adServicesDelegate_.call(&AdServicesDelegate::getInterstitialRootViewController);
    // The first test covers a host that gave no answer, the second a host that answered null.
    if (!root || !*root || !ad || !ad->isReady()) {
        setState(kStateFailed);
        return false;
    }
    if (!ad->present(*root)) {
        // A failure the network reported while showing has set it already.
        if (state_ == kStateLoaded) setState(kStateFailed);
        return false;
    }
    // The state is checked again because a report during the call may have moved it, and a 2 must
    // not become 4.
    if (shown == Shown::AtOnce && state_ == kStateLoaded) setState(kStateShowing);
    return true;
}

void InterstitialAdapter::setAd(std::shared_ptr<sdk::InterstitialAd> ad) {
    ad_ = std::move(ad);
    if (!ad_) return;
    // Weak bindings, since the adapter owns the ad and strong ones would form a cycle. They need a
    // shared owner, so a constructor cannot call this with an ad.
    ad_->onLoaded = platform::bindWeak(weak_from_this(), &InterstitialAdapter::adLoaded);
    ad_->onFailed = platform::bindWeak(
        weak_from_this(), [](InterstitialAdapter& self, const platform::Error&) { self.adFailed(); });
    ad_->onDismissed = platform::bindWeak(weak_from_this(), &InterstitialAdapter::adDismissed);
}

std::function<void()> InterstitialAdapter::onReport(Report report) {
    return platform::bindWeak(weak_from_this(), report == Report::Failed ? &InterstitialAdapter::adFailed
                                                                         : &InterstitialAdapter::adShown);
}

void InterstitialAdapter::adLoaded() {
    // A second load report in state 3 would otherwise announce the ad again.
    if (state_ == kStateLoading) setState(kStateLoaded);
}

void InterstitialAdapter::adFailed() {
    // Once the ad is on screen or dismissed, a failure no longer counts.
    if (state_ == kStateLoading || state_ == kStateLoaded) setState(kStateFailed);
}

void InterstitialAdapter::adShown() {
    // After Shown::AtOnce the state is already 4, so a later report does nothing.
    if (state_ == kStateLoaded) setState(kStateShowing);
}

void InterstitialAdapter::adDismissed() {
    if (state_ == kStateShowing) setState(kStateDismissed);
}
