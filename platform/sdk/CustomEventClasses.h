#pragma once
// The AdMob SDK's table of custom-event classes by name: the application registers its classes
// once, and the SDK makes an instance of the class its mediation names for an ad unit. A name that
// was never registered (or registered for the other format) makes nothing.
//
// Thread-safe. Registering a name again replaces its maker.

#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/CustomEventBanner.h"
#include "platform/sdk/CustomEventInterstitial.h"

namespace sdk {

class CustomEventClasses {
public:
    using InterstitialMaker = std::function<std::shared_ptr<CustomEventInterstitial>()>;
    using BannerMaker = std::function<std::shared_ptr<CustomEventBanner>()>;

    CustomEventClasses() = delete;

    static void registerInterstitial(const std::string& className, InterstitialMaker make);
    static void registerBanner(const std::string& className, BannerMaker make);
    // A new instance of the class, or none.
    static std::shared_ptr<CustomEventInterstitial> makeInterstitial(const std::string& className);
    static std::shared_ptr<CustomEventBanner> makeBanner(const std::string& className);
};

}  // namespace sdk
