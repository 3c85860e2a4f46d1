#pragma once
// The AdMob custom event that serves Amazon interstitials for an AdMob unit: AdMob makes it by its
// class name ("AmazonAdapterAdmobInterstitial") when its mediation names it. The mediation's server
// parameter is the Amazon application key, which it registers with the Amazon SDK before loading an
// Amazon interstitial (the SDK may use the device's position). What Amazon reports goes to AdMob:
// loaded, will present, will dismiss, did dismiss, and a failure as an error whose domain is the
// Amazon error's description and whose code is its code. An Amazon ad that will not show when AdMob
// presents it fails too, so that AdMob does not wait for a dismissal that never comes.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/CustomEventInterstitial.h"

class AmazonAdapterAdmobInterstitial final
    : public sdk::CustomEventInterstitial,
      public std::enable_shared_from_this<AmazonAdapterAdmobInterstitial> {
public:
    static constexpr const char* kClassName = "AmazonAdapterAdmobInterstitial";
    // Makes the class known to AdMob (and AmazonAdapterAdmobBanner's with it); again does no harm.
    static void registerClasses();
    // The error AdMob hears for an Amazon error.
    static platform::Error admobError(const platform::Error& amazonError);

    void setDelegate(platform::WeakDelegate<sdk::CustomEventInterstitialDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void requestInterstitialAd(const std::string& parameter, const std::string& label,
                               const sdk::AdRequest& request) override;
    void presentFromRootViewController(const std::shared_ptr<ui::ViewController>& root) override;

private:
    void failed(const platform::Error& amazonError);

    platform::WeakDelegate<sdk::CustomEventInterstitialDelegate> delegate_;
    std::shared_ptr<sdk::InterstitialAd> interstitial_;
    bool failureReported_ = false;
};
