#pragma once
// The Audience Network interstitial ("facebook"): the SDK's interstitial for the host's placement
// (the object's type passed along); without a placement, or with an empty one, the adapter fails at
// once. No position goes with the request. Showing sets state 4 at once.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include "ads/InterstitialAdapter.h"

class FacebookInterstitialAdapter final : public InterstitialAdapter {
public:
    using InterstitialAdapter::InterstitialAdapter;

    void load() override;
    bool show() override;
};
