#pragma once
// An AdMob custom event for interstitials: a class of the application that serves another network's
// interstitial for an AdMob ad unit. The AdMob SDK makes one by class name (CustomEventClasses.h)
// when its mediation names that class for the unit, becomes its delegate, asks it for an ad and
// later has it present the ad; the custom event reports back through the delegate.
//
// Main thread only.

#include <memory>
#include <string>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/AdRequest.h"
#include "platform/ui/controllers/ViewController.h"

namespace sdk {

// The AdMob SDK's side.
class CustomEventInterstitialDelegate : public platform::Protocol {
public:
    virtual void customEventInterstitialDidReceiveAd() = 0;
    virtual void customEventInterstitialDidFail(const platform::Error& error) = 0;
    virtual void customEventInterstitialWillPresent() = 0;
    virtual void customEventInterstitialWillDismiss() = 0;
    virtual void customEventInterstitialDidDismiss() = 0;
};

class CustomEventInterstitial {
public:
    virtual ~CustomEventInterstitial() = default;

    virtual void setDelegate(platform::WeakDelegate<CustomEventInterstitialDelegate> delegate) = 0;
    // "requestInterstitialAdWithParameter:label:request:": `parameter` is the mediation's server
    // parameter for the unit.
    virtual void requestInterstitialAd(const std::string& parameter, const std::string& label,
                                       const AdRequest& request) = 0;
    // "presentFromRootViewController:"
    virtual void presentFromRootViewController(const std::shared_ptr<ui::ViewController>& root) = 0;
};

}  // namespace sdk
