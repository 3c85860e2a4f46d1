/*
 * Loads an Amazon interstitial and, unlike the AdMob adapter, has it count as shown only when the
 * SDK reports it.
 */
#include "ads/AmazonInterstitialAdapter.h"

void AmazonInterstitialAdapter::load() {
    setAd(networks().makeInterstitial("amazon", ""));
    if (!ad()) return setState(kStateFailed);
    ad()->onPresented = onReport(Report::Shown);
    setState(kStateLoading);
    ad()->load({.useGeolocation = true});
}

bool AmazonInterstitialAdapter::show() {
    return present(Shown::WhenReported);
}
