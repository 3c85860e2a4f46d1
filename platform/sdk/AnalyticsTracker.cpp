/*
 * Builds hits as plain maps of fields and records what trackers do with them. A tracker keeps the
 * fields set on it and merges them with a hit's own at the moment of sending, so a field has to be
 * set before the hits that should carry it. The service keeps one tracker per tracking identifier,
 * and its trackers record through copies of the service's recorder.
 */
#include "platform/sdk/AnalyticsTracker.h"

#include <string_view>

namespace sdk {
namespace {

class RecordingTracker final : public Tracker {
public:
    RecordingTracker(std::string trackingId, Recorder recorder)
        : trackingId_(std::move(trackingId)), recorder_(std::move(recorder)) {}

    const std::string& trackingId() const override { return trackingId_; }
    void setAllowAdvertisingIdCollection(bool allow) override {
        recorder_.record("tracker.setAllowAdvertisingIdCollection",
                         {{"tracking_id", trackingId_}, {"allow", allow}});
    }
    void set(const std::string& field, const std::string& value) override {
        fields_[field] = value;
        recorder_.record("tracker.set", {{"tracking_id", trackingId_}, {"field", field}, {"value", value}});
    }
    std::optional<std::string> get(const std::string& field) const override {
        auto found = fields_.find(field);
        if (found == fields_.end()) return std::nullopt;
        return found->second;
    }
    // The merge works on a copy, so a hit's fields do not stick to the tracker. With "&cd" set to
    // Home, a hit carrying "&cd" Shop is recorded with Shop, and the next hit without one has Home
    // again.
    void send(const Hit& hit) override {
        // What the service would receive: the tracker's fields, overridden by the hit's.
        auto sent = fields_;
        for (const auto& [field, value] : hit.fields) sent[field] = value;
        recorder_.record("tracker.send", {{"tracking_id", trackingId_}, {"hit", sent}});
    }

private:
    std::string trackingId_;
    Recorder recorder_;
    std::map<std::string, std::string> fields_;
};

}  // namespace

Hit Hit::event(const std::string& category, const std::string& action, const std::string& label,
               std::optional<long> value) {
    Hit hit;
    hit.set("&t", "event").set("&ec", category).set("&ea", action).set("&el", label);
    // The test is for presence, not for zero: a value of 0 is sent as "0", while no value leaves
    // the field out.
    if (value) hit.set("&ev", std::to_string(*value));
    return hit;
}

Hit Hit::screenView() {
    return Hit().set("&t", "screenview");
}

// For a query part "?utm_source=mail&x=1#top" the loop sees "utm_source=mail" and "x=1", sets
// "&cs" to mail and ignores x. A parameter given twice keeps its last value, and fields the
// address does not mention stay as they were.
Hit& Hit::setCampaignParametersFromUrl(const std::string& url) {
    static const std::map<std::string_view, const char*> kFields = {
        {"utm_source", "&cs"}, {"utm_medium", "&cm"},  {"utm_campaign", "&cn"},
        {"utm_term", "&ck"},   {"utm_content", "&cc"}, {"gclid", "&gclid"}};
    const auto question = url.find('?');
    if (question == std::string::npos) return *this;
    std::string_view query(url);
    // Without a # the length computed here is far too large, and substr cuts it down to the end of
    // the address.
    query = query.substr(question + 1, query.find('#', question) - question - 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The query moves on before the pair is looked at, so the `continue` below cannot loop
        // forever on a pair without an equals sign.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        if (auto field = kFields.find(pair.substr(0, equals)); field != kFields.end()) {
            set(field->second, std::string(pair.substr(equals + 1)));
        }
    }
    return *this;
}

Hit& Hit::set(const std::string& field, const std::string& value) {
    fields[field] = value;
    return *this;
}

std::optional<std::string> Hit::get(const std::string& field) const {
    auto found = fields.find(field);
    if (found == fields.end()) return std::nullopt;
    return found->second;
}

void RecordingAnalyticsTracker::setDispatchInterval(double seconds) {
    recorder_.record("setDispatchInterval", {{"seconds", seconds}});
}

void RecordingAnalyticsTracker::setTrackUncaughtExceptions(bool track) {
    recorder_.record("setTrackUncaughtExceptions", {{"track", track}});
}

std::shared_ptr<Tracker> RecordingAnalyticsTracker::trackerWithTrackingId(const std::string& trackingId) {
    recorder_.record("trackerWithTrackingId", {{"tracking_id", trackingId}});
    // operator[] adds a null pointer for a new identifier, which the next line fills. A known
    // identifier gets its existing tracker back with the fields set so far, though the request is
    // recorded again.
    auto& tracker = trackers_[trackingId];
    if (!tracker) tracker = std::make_shared<RecordingTracker>(trackingId, recorder_);
    if (!defaultTracker_) defaultTracker_ = tracker;
    return tracker;
}

}  // namespace sdk
