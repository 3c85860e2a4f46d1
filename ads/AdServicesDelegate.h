#pragma once
// The host of the advertising layer: what the ad objects need from the application (ad-unit
// identifiers per network, the device's position, where interstitials and banners show, the
// settings request) and what it learns from them (an interstitial appears or disappears). The
// main content controller is the host of this application.
//
// The operations without a body are required; the others are optional, and the ads layer calls
// them only after respondsToSelector() names them (selector texts in the comments).
//
// Main thread only.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ads/ReportDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"

class AdServicesDelegate : public ReportDelegate {
public:
    using SettingsCompletion = std::function<void(const nlohmann::json& answer)>;

    // The device position used to target ads (0 before the first fix).
    virtual float getLongitude() = 0;
    virtual float getLatitude() = 0;
    virtual float getHorizontalAccuracy() = 0;
    // The controller interstitials are presented from.
    virtual std::shared_ptr<ui::ViewController> getInterstitialRootViewController() = 0;
    // "getAdmobInterstitialID:andType:": the unit of the AdMob network name ("admob", "admob_2", ...).
    virtual std::optional<std::string> getAdmobInterstitialID(const std::string& network, int type) = 0;
    // "getFacebookInterstitialId:"
    virtual std::optional<std::string> getFacebookInterstitialId(int type) = 0;
    // "getMopubInterstitialId:"
    virtual std::optional<std::string> getMopubInterstitialId(int type) = 0;
    // The Amazon application key.
    virtual std::optional<std::string> getAmazonInterstitialId() = 0;
    virtual void interstitialWillAppear() = 0;
    virtual void interstitialWillDisappear() = 0;

    // "getCustomDimensionIndexInterstitialSource": the analytics custom dimension of an interstitial's
    // source.
    virtual int getCustomDimensionIndexInterstitialSource() { return 0; }
    // "getAdSettingsUrl": the full address of the settings request.
    virtual std::optional<std::string> getAdSettingsUrl() { return std::nullopt; }
    // "makeAdSettingRequest:": performs the settings request and calls `completion` with the answer.
    virtual void makeAdSettingRequest(SettingsCompletion completion) {}
    // "getAdmobBannnerId:"
    virtual std::optional<std::string> getAdmobBannnerId(const std::string& network) { return std::nullopt; }
    // "getMopubBannnerId", "getFacebookBannnerId"
    virtual std::optional<std::string> getMopubBannnerId() { return std::nullopt; }
    virtual std::optional<std::string> getFacebookBannnerId() { return std::nullopt; }
    // "getBannerView": the view banners show in; "getBannerViewController".
    virtual std::shared_ptr<ui::View> getBannerView() { return nullptr; }
    virtual std::shared_ptr<ui::ViewController> getBannerViewController() { return nullptr; }
    // "getBannerSize": a banner size code (2 a phone's banner, 6 a tablet's).
    virtual int getBannerSize() { return 7; }
    // "bannerWillAppear", "bannerWillDisappear"
    virtual void bannerWillAppear() {}
    virtual void bannerWillDisappear() {}
};
