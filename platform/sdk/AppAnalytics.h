#pragma once
// The service platform's app analytics: named events with a dictionary of parameters. The stand-in
// records them. Main thread only.

#include <string>

#include "platform/sdk/Recorder.h"

namespace sdk {

class AppAnalytics {
public:
    virtual ~AppAnalytics() = default;
    virtual void logEvent(const std::string& name, const nlohmann::json& parameters) = 0;
};

class RecordingAppAnalytics final : public AppAnalytics {
public:
    explicit RecordingAppAnalytics(std::shared_ptr<CallLog> log)
        : recorder_("app_analytics", std::move(log)) {}
    void logEvent(const std::string& name, const nlohmann::json& parameters) override {
        recorder_.record("logEvent", {{"name", name}, {"parameters", parameters}});
    }

private:
    Recorder recorder_;
};

}  // namespace sdk
