#include "ads/AdmobInterstitialAdapter.h"

void AdmobInterstitialAdapter::load() {
    networks().setApplicationMuted(true, 0);
    const auto unit =
        adServicesDelegate().call(&AdServicesDelegate::getAdmobInterstitialID, networkName(), type());
    if (!unit || !*unit) return setState(kStateFailed);
    interstitial_ = networks().makeInterstitial(networkName(), **unit);
    if (!interstitial_) return setState(kStateFailed);
    listenTo(*interstitial_);
    interstitial_->onWillPresent = [] { networks().setApplicationMuted(true, 0); };
    const auto request = locationRequest(Accuracy::With);
    setState(kStateLoading);
    interstitial_->load(request);
}

bool AdmobInterstitialAdapter::show() {
    return present(interstitial_, Shown::AtOnce);
}

void AdmobInterstitialAdapter::destroy() {
    InterstitialAdapter::destroy();
    interstitial_.reset();
}
