/*
 * Bridges AdMob's load and present requests to one Amazon interstitial, and registers both Amazon
 * custom events by class name. A request creates the ad and hooks its reports; a later present
 * call uses that same ad. Failures from creation, loading and presenting all pass through one
 * method, whose flag lets the present step tell whether AdMob has already heard.
 */
#include "ads/AmazonAdapterAdmobInterstitial.h"

#include "ads/AmazonAdapterAdmobBanner.h"
#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/sdk/CustomEventClasses.h"
#include "platform/sdk/Sdks.h"

namespace {

using EventDelegate = sdk::CustomEventInterstitialDelegate;

}  // namespace

void AmazonAdapterAdmobInterstitial::registerClasses() {
    sdk::CustomEventClasses::registerInterstitial(
        kClassName, [] { return std::make_shared<AmazonAdapterAdmobInterstitial>(); });
    sdk::CustomEventClasses::registerBanner(AmazonAdapterAdmobBanner::kClassName,
                                            [] { return std::make_shared<AmazonAdapterAdmobBanner>(); });
}

// The description travels in the domain field: description "No fill" with code 3 becomes domain
// "No fill", code 3.
platform::Error AmazonAdapterAdmobInterstitial::admobError(const platform::Error& amazonError) {
    return {.domain = amazonError.localizedDescription(), .code = amazonError.code};
}

void AmazonAdapterAdmobInterstitial::requestInterstitialAd(const std::string& parameter, const std::string&,
                                                           const sdk::AdRequest&) {
    auto& networks = *sdk::Sdks::shared()->ads;
    networks.registerAmazonAppKey(parameter);
    interstitial_ = networks.makeInterstitial("amazon", "");
    if (!interstitial_) {
        return failed(Utils::errorWithDomain("com.amazon.device.ads", 0, "No Amazon interstitial"));
    }
    // Amazon's reports go to AdMob while this custom event exists.
    const auto relay = [self = weak_from_this()](void (EventDelegate::*operation)()) {
        // The delegate is read when the report arrives, not when the handler is made, so one set
        // later still gets it.
        return platform::bindWeak(
            self, [operation](AmazonAdapterAdmobInterstitial& me) { me.delegate_.call(operation); });
    };
    interstitial_->onLoaded = relay(&EventDelegate::customEventInterstitialDidReceiveAd);
    interstitial_->onWillPresent = relay(&EventDelegate::customEventInterstitialWillPresent);
    interstitial_->onWillDismiss = relay(&EventDelegate::customEventInterstitialWillDismiss);
    interstitial_->onDismissed = relay(&EventDelegate::customEventInterstitialDidDismiss);
    interstitial_->onFailed = platform::bindWeak(weak_from_this(), &AmazonAdapterAdmobInterstitial::failed);
    interstitial_->load({.useGeolocation = true});
}

void AmazonAdapterAdmobInterstitial::presentFromRootViewController(
    const std::shared_ptr<ui::ViewController>& root) {
    // Reports sent during `present` may make the owner drop this object; the two local references
    // keep it and the ad alive until the method returns.
    const auto keep = shared_from_this();
    const auto interstitial = interstitial_;
    // Cleared so that an earlier load failure does not hide this one. If `present` reports a
    // failure itself before returning false, the flag is true again and AdMob hears of it once,
    // not twice.
    failureReported_ = false;
    if (interstitial && interstitial->present(root)) return;
    // Not ready after all (expired): Amazon says nothing, AdMob would wait for the ad to close.
    if (!failureReported_) {
        failed(Utils::errorWithDomain("com.amazon.device.ads", 0, "The Amazon interstitial is not ready"));
    }
}

void AmazonAdapterAdmobInterstitial::failed(const platform::Error& amazonError) {
    failureReported_ = true;
    delegate_.call(&EventDelegate::customEventInterstitialDidFail, admobError(amazonError));
}
