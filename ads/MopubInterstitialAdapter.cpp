#include "ads/MopubInterstitialAdapter.h"

void MopubInterstitialAdapter::load() {
    const auto unit = adServicesDelegate().call(&AdServicesDelegate::getMopubInterstitialId, type());
    if (!unit || !*unit) return setState(kStateFailed);
    if (!mopubInterstitial_) mopubInterstitial_ = networks().makeInterstitial(networkName(), **unit);
    if (!mopubInterstitial_) return setState(kStateFailed);
    listenTo(*mopubInterstitial_);
    mopubInterstitial_->onExpired = onReport(Report::Failed);
    mopubInterstitial_->onPresented = onReport(Report::Shown);
    const auto request = locationRequest(Accuracy::Without);
    setState(kStateLoading);
    mopubInterstitial_->load(request);
}

bool MopubInterstitialAdapter::show() {
    return present(mopubInterstitial_, Shown::WhenReported);
}

void MopubInterstitialAdapter::destroy() {
    InterstitialAdapter::destroy();
    mopubInterstitial_.reset();
}
