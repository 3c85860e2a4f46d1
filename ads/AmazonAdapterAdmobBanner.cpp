/*
 * Bridges an AdMob banner request to an Amazon ad view: the request creates the view and hooks its
 * two reports, which later reach AdMob through the weakly held delegate. A view that cannot be
 * made takes the same failure path.
 */
#include "ads/AmazonAdapterAdmobBanner.h"

#include "ads/AmazonAdapterAdmobInterstitial.h"
#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"

void AmazonAdapterAdmobBanner::requestBannerAd(ui::Size size, const std::string& parameter,
                                               const std::string&, const sdk::AdRequest&) {
    auto& networks = *sdk::Sdks::shared()->ads;
    networks.registerAmazonAppKey(parameter);
    bannerView_ = networks.makeBanner("amazon", "", size);
    if (!bannerView_) {
        return failed(Utils::errorWithDomain("com.amazon.device.ads", 0, "No Amazon ad view"));
    }
    // Handlers are set before `load` so that no report can precede them. They bind weakly because
    // this object owns the banner: a strong capture would form a cycle and keep both alive.
    bannerView_->onLoaded = platform::bindWeak(weak_from_this(), &AmazonAdapterAdmobBanner::loaded);
    bannerView_->onFailed = platform::bindWeak(weak_from_this(), &AmazonAdapterAdmobBanner::failed);
    bannerView_->load({.useGeolocation = true});
}

std::shared_ptr<ui::ViewController> AmazonAdapterAdmobBanner::viewControllerForPresentingModalView() const {
    // Each link of this chain may be null, and the result is then null too.
    const auto application = ui::Application::shared();
    const auto delegate = application ? application->delegate() : nullptr;
    const auto window = delegate ? delegate->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

void AmazonAdapterAdmobBanner::loaded() {
    delegate_.call(&sdk::CustomEventBannerDelegate::customEventBannerDidReceiveAd, bannerView_->view());
}

void AmazonAdapterAdmobBanner::failed(const platform::Error& amazonError) {
    delegate_.call(&sdk::CustomEventBannerDelegate::customEventBannerDidFail,
                   AmazonAdapterAdmobInterstitial::admobError(amazonError));
}
