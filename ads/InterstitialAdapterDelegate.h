#pragma once
// What an interstitial adapter tells its interstitial object, one operation per state it enters:
// created ("onInitialize"), ad loaded ("onReadyToShow"), ad on screen ("onShow"), load or show
// failed ("onError"), ad dismissed ("onDismiss"). Every operation is optional; the adapter calls
// one only when respondsToSelector() names it.
//
// Main thread only.

#include "platform/Protocol.h"

class InterstitialAdapterDelegate : public platform::Protocol {
public:
    virtual void onInitialize() {}
    virtual void onReadyToShow() {}
    virtual void onShow() {}
    virtual void onError() {}
    virtual void onDismiss() {}
};
