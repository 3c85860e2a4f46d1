#include "ads/AmazonInterstitialAdapter.h"

void AmazonInterstitialAdapter::load() {
    amazonInterstitial_ = networks().makeInterstitial("amazon", "");
    if (!amazonInterstitial_) return setState(kStateFailed);
    listenTo(*amazonInterstitial_);
    amazonInterstitial_->onPresented = onReport(Report::Shown);
    setState(kStateLoading);
    amazonInterstitial_->load({.useGeolocation = true});
}

bool AmazonInterstitialAdapter::show() {
    return present(amazonInterstitial_, Shown::WhenReported);
}

void AmazonInterstitialAdapter::destroy() {
    InterstitialAdapter::destroy();
    amazonInterstitial_.reset();
}
