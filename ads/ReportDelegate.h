#pragma once
// How an ad object reports analytics: through its host, which relays each event to the analytics
// vocabulary. Every operation is optional; callers ask respondsToSelector() first (through
// platform::WeakDelegate::callOptional or askOptional() of the ads layer).
//
// Main thread only.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/Protocol.h"

class ReportDelegate : public platform::Protocol {
public:
    // "gaSendEvent:action:label:value:"
    virtual void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                             long value) {}
    // "gaSendEvent:action:label:value:customDimensionIndex:customDimensionValue:"
    virtual void gaSendEventWithCustomDimension(const std::string& category, const std::string& action,
                                                const std::string& label, long value,
                                                int customDimensionIndex,
                                                const std::string& customDimensionValue) {}
    // "fbSendEvent:params:"
    virtual void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) {}
};
