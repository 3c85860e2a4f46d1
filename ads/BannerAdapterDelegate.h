#pragma once
// What a banner adapter tells its banner object, one operation per state it enters (created
// "onInitialize", ad loaded "onReadyToShow", failed "onError", placed "onShow"), and what it asks of
// it: the units, the presenting controller, the frame of the host view and the position. Every
// operation is optional; the adapter calls one only when respondsToSelector() names it.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/Protocol.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Geometry.h"

class BannerAdapterDelegate : public platform::Protocol {
public:
    virtual void onInitialize() {}
    virtual void onReadyToShow() {}
    virtual void onError() {}
    virtual void onShow() {}
    // "getAdmobId:", "getMopubId", "getFacebookId"
    virtual std::optional<std::string> getAdmobId(const std::string& network) { return std::nullopt; }
    virtual std::optional<std::string> getMopubId() { return std::nullopt; }
    virtual std::optional<std::string> getFacebookId() { return std::nullopt; }
    // "getViewController"
    virtual std::shared_ptr<ui::ViewController> getViewController() { return nullptr; }
    // "getFrameView": the host view's frame, or 320 x 50 at the origin without one.
    virtual ui::Rect getFrameView() { return {0, 0, 320, 50}; }
    // "getLatitude", "getLongitude", "getHorizontalAccuracy"
    virtual float getLatitude() { return 0; }
    virtual float getLongitude() { return 0; }
    virtual float getHorizontalAccuracy() { return 0; }
};
