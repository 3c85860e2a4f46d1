#pragma once
// The Amazon interstitial. No network name leads to it (adapterForNetwork() makes none for
// "amazon"); it is kept for a network order that may name it one day. The SDK serves the application
// key the manager's start registered and may use the device's position itself. Showing leaves state
// 3 until the SDK reports the ad on screen.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include "ads/InterstitialAdapter.h"

class AmazonInterstitialAdapter final : public InterstitialAdapter {
public:
    using InterstitialAdapter::InterstitialAdapter;

    void load() override;
    bool show() override;
};
