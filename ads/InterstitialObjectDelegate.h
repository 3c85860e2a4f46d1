#pragma once
// What an interstitial object tells the wrapper that owns it, and asks it just before it shows: an
// ad appeared ("onShow:"), an ad was closed ("onDismiss:"), and whether one may show now
// ("canShowNow").
//
// Main thread only.

#include "platform/Protocol.h"

class InterstitialObject;

class InterstitialObjectDelegate : public platform::Protocol {
public:
    virtual void onShow(InterstitialObject& object) = 0;
    virtual void onDismiss(InterstitialObject& object) = 0;
    virtual bool canShowNow() = 0;
};
