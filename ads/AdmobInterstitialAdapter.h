#pragma once
// The AdMob interstitial ("admob", "admob_2", "admob_3"). Ads start muted: every load, and every
// ad about to show, sets the application muted with volume 0 in the SDK. The unit is the host's for
// the network name and the object's type; without one the adapter fails at once. The request
// carries the position and its accuracy when known. Showing sets state 4 at once.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include "ads/InterstitialAdapter.h"

class AdmobInterstitialAdapter final : public InterstitialAdapter {
public:
    using InterstitialAdapter::InterstitialAdapter;

    void load() override;
    bool show() override;
};
