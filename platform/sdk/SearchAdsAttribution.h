#pragma once
// The platform's search-ads attribution client: segment membership. The stand-in offers the segment
// operation and records what is added. Main thread only.

#include <string>
#include <vector>

#include "platform/sdk/Recorder.h"

namespace sdk {

class SearchAdsAttribution {
public:
    virtual ~SearchAdsAttribution() = default;
    // Whether the client offers the operation that adds it to segments.
    virtual bool canAddToSegments() const = 0;
    virtual void addToSegments(const std::vector<std::string>& segments, bool replaceExisting) = 0;
};

class RecordingSearchAdsAttribution final : public SearchAdsAttribution {
public:
    explicit RecordingSearchAdsAttribution(std::shared_ptr<CallLog> log)
        : recorder_("search_ads", std::move(log)) {}
    bool canAddToSegments() const override { return true; }
    void addToSegments(const std::vector<std::string>& segments, bool replaceExisting) override {
        recorder_.record("addToSegments", {{"segments", segments}, {"replace_existing", replaceExisting}});
    }

private:
    Recorder recorder_;
};

}  // namespace sdk
