#pragma once
// What a banner object asks of its delegate (the ads manager, which answers from its host): the unit
// identifiers, the position, where the banner shows and its size code, the analytics relay, and the
// banner strip's appearance. Every operation is optional (selector texts in the comments).
//
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Protocol.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"

class BannerObjectDelegate : public platform::Protocol {
public:
    // The size code when the delegate has none.
    static constexpr int kDefaultBannerSize = 7;

    // "getAdmobId:", "getMopubId", "getFacebookId"
    virtual std::optional<std::string> getAdmobId(const std::string& network) { return std::nullopt; }
    virtual std::optional<std::string> getMopubId() { return std::nullopt; }
    virtual std::optional<std::string> getFacebookId() { return std::nullopt; }
    // "getLatitude", "getLongitude", "getHorizontalAccuracy"
    virtual float getLatitude() { return 0; }
    virtual float getLongitude() { return 0; }
    virtual float getHorizontalAccuracy() { return 0; }
    // "getBannerView", "getViewController", "getBannerSize"
    virtual std::shared_ptr<ui::View> getBannerView() { return nullptr; }
    virtual std::shared_ptr<ui::ViewController> getViewController() { return nullptr; }
    virtual int getBannerSize() { return kDefaultBannerSize; }
    // "gaSendEvent:action:label:value:", "fbSendEvent:params:"
    virtual void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                             long value) {}
    virtual void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) {}
    // "bannerWillAppear", "bannerWillDisappear"
    virtual void bannerWillAppear() {}
    virtual void bannerWillDisappear() {}
};
