#pragma once
// The ads host of adsim: the ad units and keys of the configuration, and a settings request that
// reads the answer file anew each time and passes it on the way the web service's client does:
// only with status 200, as JSON, and with "error_code" 0. Each request and each answer refused is
// recorded in the call log under "host".
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdServicesDelegate.h"
#include "platform/sdk/CallLog.h"

class AnswerFileHost final : public AdServicesDelegate {
public:
    AnswerFileHost(std::filesystem::path answerFile, long status, std::shared_ptr<sdk::CallLog> log);

    float getLongitude() override { return 0; }
    float getLatitude() override { return 0; }
    float getHorizontalAccuracy() override { return 0; }
    std::shared_ptr<ui::ViewController> getInterstitialRootViewController() override { return nullptr; }
    std::optional<std::string> getAdmobInterstitialID(const std::string& network, int type) override;
    std::optional<std::string> getFacebookInterstitialId(int type) override;
    std::optional<std::string> getMopubInterstitialId(int type) override;
    std::optional<std::string> getAmazonInterstitialId() override;
    void interstitialWillAppear() override;
    void interstitialWillDisappear() override;
    void makeAdSettingRequest(SettingsCompletion completion) override;

    bool respondsToSelector(std::string_view selector) const override {
        return selector == "makeAdSettingRequest:";
    }

private:
    const std::filesystem::path answerFile_;
    const long status_;
    std::shared_ptr<sdk::CallLog> log_;
};
