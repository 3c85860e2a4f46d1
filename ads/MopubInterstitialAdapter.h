#pragma once
// The MoPub interstitial ("mopub"): the SDK's interstitial controller for the host's unit (the
// object's type passed along); without a unit or a controller the adapter fails at once. The
// controller gets the position (without its accuracy) when known. An ad that expires before it is
// shown fails the adapter. Showing leaves state 3 until the SDK reports the ad on screen.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include "ads/InterstitialAdapter.h"

class MopubInterstitialAdapter final : public InterstitialAdapter {
public:
    using InterstitialAdapter::InterstitialAdapter;

    void load() override;
    bool show() override;
};
