/*
 * Loads and presents an interstitial for the placement its delegate names, keeping an already made
 * ad for later loads.
 */
#include "ads/FacebookInterstitialAdapter.h"

void FacebookInterstitialAdapter::load() {
    const auto placement = adServicesDelegate().call(&AdServicesDelegate::getFacebookInterstitialId, type());
    if (!placement || !*placement || (*placement)->empty()) return setState(kStateFailed);
    if (!ad()) setAd(networks().makeInterstitial(networkName(), **placement));
    if (!ad()) return setState(kStateFailed);
    // Set before load(), so that a state reported during that call is not overwritten.
    setState(kStateLoading);
    ad()->load({});
}

bool FacebookInterstitialAdapter::show() {
    return present(Shown::AtOnce);
}
