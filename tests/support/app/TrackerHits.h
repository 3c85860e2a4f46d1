#pragma once
// The analytics tracker's hits as the call log of the outside SDKs' stand-ins recorded them, for the
// tests of what the shell reports.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sdk/CallLog.h"

namespace app::test {

// One hit as the service would receive it; "" for a field it lacks.
struct TrackerHit {
    std::string type;
    std::string category;
    std::string action;
    std::string label;
    std::string value;
    friend bool operator==(const TrackerHit&, const TrackerHit&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TrackerHit& hit) {
        return out << "{" << hit.type << " '" << hit.category << "' / '" << hit.action << "' / '" << hit.label
                   << "' / '" << hit.value << "'}";
    }
};

inline TrackerHit event(std::string category, std::string action, std::string label, std::string value = "") {
    return {"event", std::move(category), std::move(action), std::move(label), std::move(value)};
}

// Every field of each hit sent through a tracker, in order.
inline std::vector<nlohmann::json> sentHitFields(const sdk::CallLog& log) {
    std::vector<nlohmann::json> hits;
    for (const auto& call : log.calls()) {
        if (call.sdk == "analytics" && call.name == "tracker.send") hits.push_back(call.arguments.at("hit"));
    }
    return hits;
}

inline std::vector<TrackerHit> sentHits(const sdk::CallLog& log) {
    std::vector<TrackerHit> hits;
    for (const auto& hit : sentHitFields(log)) {
        hits.push_back({hit.value("&t", ""), hit.value("&ec", ""), hit.value("&ea", ""), hit.value("&el", ""),
                        hit.value("&ev", "")});
    }
    return hits;
}

// Whether `hit` is one of the interstitials' own reports, which their waterfall sends on its own
// at every counted action.
inline bool isInterstitialReport(const TrackerHit& hit) {
    return hit.category == "ADS_SERVICES" || hit.category == "NO_AD_SERVED";
}

}  // namespace app::test
