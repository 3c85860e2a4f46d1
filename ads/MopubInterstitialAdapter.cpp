/*
 * Gets the unit from the host, makes the controller on the first load and reuses it on later ones,
 * and attaches the report handlers before a request goes out.
 */
#include "ads/MopubInterstitialAdapter.h"

void MopubInterstitialAdapter::load() {
    const auto unit = adServicesDelegate().call(&AdServicesDelegate::getMopubInterstitialId, type());
    // The outer value is missing when no host answered, the inner one when the host has no unit.
    if (!unit || !*unit) return setState(kStateFailed);
    if (!ad()) setAd(networks().makeInterstitial(networkName(), **unit));
    if (!ad()) return setState(kStateFailed);
    ad()->onExpired = onReport(Report::Failed);
    ad()->onPresented = onReport(Report::Shown);
    const auto request = locationRequest(Accuracy::Without);
    // Set before load(), so that a report arriving during the call is not overwritten.
    setState(kStateLoading);
    ad()->load(request);
}

bool MopubInterstitialAdapter::show() {
    return present(Shown::WhenReported);
}
