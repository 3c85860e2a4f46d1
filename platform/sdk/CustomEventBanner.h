#pragma once
// An AdMob custom event for banners: a class of the application that serves another network's
// banner for an AdMob ad unit. The AdMob SDK makes one by class name (CustomEventClasses.h) when its
// mediation names that class for the unit, becomes its delegate and asks it for a banner of the
// unit's size; the custom event hands back the banner's view or a failure.
//
// Main thread only.

#include <memory>
#include <string>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/AdRequest.h"
#include "platform/ui/views/View.h"

namespace sdk {

// The AdMob SDK's side.
class CustomEventBannerDelegate : public platform::Protocol {
public:
    virtual void customEventBannerDidReceiveAd(const std::shared_ptr<ui::View>& view) = 0;
    virtual void customEventBannerDidFail(const platform::Error& error) = 0;
};

class CustomEventBanner {
public:
    virtual ~CustomEventBanner() = default;

    virtual void setDelegate(platform::WeakDelegate<CustomEventBannerDelegate> delegate) = 0;
    // "requestBannerAd:parameter:label:request:"
    virtual void requestBannerAd(ui::Size size, const std::string& parameter, const std::string& label,
                                 const AdRequest& request) = 0;
};

}  // namespace sdk
