#pragma once
// The banner wrapper as the ads manager drives it: made with the manager as its banner objects'
// delegate and the banner order stored at that moment, and destroyed when the banners stop.
//
// FIXME: a recording stand-in until the banner waterfall lands. It keeps the order it was made with
// and records its calls under "bannerWrapper" in the call log it is given; it shows nothing.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "ads/BannerObjectDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/CallLog.h"

class BannerWrapper {
public:
    BannerWrapper(platform::WeakDelegate<BannerObjectDelegate> delegate, std::shared_ptr<sdk::CallLog> log);

    // The order of the running waterfall.
    const std::vector<std::string>& priority() const { return priority_; }
    const platform::WeakDelegate<BannerObjectDelegate>& delegate() const { return delegate_; }

    void destroy();

private:
    std::vector<std::string> priority_;
    platform::WeakDelegate<BannerObjectDelegate> delegate_;
    std::shared_ptr<sdk::CallLog> log_;
};
