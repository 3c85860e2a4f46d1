#include "ads/FacebookInterstitialAdapter.h"

void FacebookInterstitialAdapter::load() {
    const auto placement = adServicesDelegate().call(&AdServicesDelegate::getFacebookInterstitialId, type());
    if (!placement || !*placement || (*placement)->empty()) return setState(kStateFailed);
    if (!facebookInterstitial_)
        facebookInterstitial_ = networks().makeInterstitial(networkName(), **placement);
    if (!facebookInterstitial_) return setState(kStateFailed);
    listenTo(*facebookInterstitial_);
    setState(kStateLoading);
    facebookInterstitial_->load({});
}

bool FacebookInterstitialAdapter::show() {
    return present(facebookInterstitial_, Shown::AtOnce);
}

void FacebookInterstitialAdapter::destroy() {
    InterstitialAdapter::destroy();
    facebookInterstitial_.reset();
}
