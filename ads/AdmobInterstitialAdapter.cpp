/*
 * Gets a unit identifier from the host, loads a muted interstitial for it and leaves presentation
 * to the base class.
 */
#include "ads/AdmobInterstitialAdapter.h"

void AdmobInterstitialAdapter::load() {
    networks().setApplicationMuted(true, 0);
    const auto unit =
        adServicesDelegate().call(&AdServicesDelegate::getAdmobInterstitialID, networkName(), type());
    // Either the call's result or the identifier inside it may be empty; `**unit` below needs
    // both.
    if (!unit || !*unit) return setState(kStateFailed);
    setAd(networks().makeInterstitial(networkName(), **unit));
    if (!ad()) return setState(kStateFailed);
    ad()->onWillPresent = [] { networks().setApplicationMuted(true, 0); };
    const auto request = locationRequest(Accuracy::With);
    setState(kStateLoading);
    ad()->load(request);
}

bool AdmobInterstitialAdapter::show() {
    return present(Shown::AtOnce);
}
