#pragma once
// The AdMob custom event that serves Amazon banners for an AdMob unit: AdMob makes it by its class
// name ("AmazonAdapterAdmobBanner") when its mediation names it. The mediation's server parameter is
// the Amazon application key, which it registers with the Amazon SDK before loading an Amazon ad
// view of the size AdMob asks for (the SDK may use the device's position). A loaded banner's view
// goes to AdMob; a failure as an error built as AmazonAdapterAdmobInterstitial builds it. Full-screen
// views the banner opens are presented from the root screen of the application delegate's window.
//
// Registered with AmazonAdapterAdmobInterstitial::registerClasses(). Main thread only. Nothing
// throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/CustomEventBanner.h"

class AmazonAdapterAdmobBanner final : public sdk::CustomEventBanner,
                                       public std::enable_shared_from_this<AmazonAdapterAdmobBanner> {
public:
    static constexpr const char* kClassName = "AmazonAdapterAdmobBanner";

    void setDelegate(platform::WeakDelegate<sdk::CustomEventBannerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void requestBannerAd(ui::Size size, const std::string& parameter, const std::string& label,
                         const sdk::AdRequest& request) override;
    // The controller the Amazon ad view presents its full-screen views from.
    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() const;

private:
    void loaded();
    void failed(const platform::Error& amazonError);

    platform::WeakDelegate<sdk::CustomEventBannerDelegate> delegate_;
    std::shared_ptr<sdk::BannerAd> bannerView_;
};
