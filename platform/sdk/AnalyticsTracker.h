#pragma once
// The analytics tracker service: global settings (dispatch interval, uncaught-exception tracking),
// trackers by tracking identifier (the first one made becomes the default tracker), fields set on a
// tracker (the screen name, custom dimensions) and hits sent through it: category events, screen
// views, campaign parameters read from an address. The stand-in records every call and every hit
// with the tracker's fields at the time. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/Recorder.h"

namespace sdk {

// One hit: its fields by the tracker's field names ("&t" the hit type, "&ec", "&ea", "&el", "&ev" an
// event's category, action, label and value, "&cs", "&cm", "&cn" campaign source, medium, name).
struct Hit {
    std::map<std::string, std::string> fields;

    static Hit event(const std::string& category, const std::string& action, const std::string& label,
                     std::optional<long> value = std::nullopt);
    static Hit screenView();
    // The campaign parameters of `url`'s query (utm_source, utm_medium, utm_campaign, utm_term,
    // utm_content, gclid) as fields, values as they stand in the address.
    Hit& setCampaignParametersFromUrl(const std::string& url);
    Hit& set(const std::string& field, const std::string& value);
    std::optional<std::string> get(const std::string& field) const;
};

class Tracker {
public:
    static constexpr const char* kScreenName = "&cd";
    // The field of custom dimension `index` ("&cd3").
    static std::string customDimension(int index) { return "&cd" + std::to_string(index); }

    virtual ~Tracker() = default;
    virtual const std::string& trackingId() const = 0;
    virtual void setAllowAdvertisingIdCollection(bool allow) = 0;
    virtual void set(const std::string& field, const std::string& value) = 0;
    virtual std::optional<std::string> get(const std::string& field) const = 0;
    virtual void send(const Hit& hit) = 0;

    // Names the screen and sends a screen view under that name.
    void sendScreenView(const std::string& screenName) {
        set(kScreenName, screenName);
        send(Hit::screenView());
    }
};

class AnalyticsTracker {
public:
    virtual ~AnalyticsTracker() = default;
    virtual void setDispatchInterval(double seconds) = 0;
    virtual void setTrackUncaughtExceptions(bool track) = 0;
    virtual std::shared_ptr<Tracker> trackerWithTrackingId(const std::string& trackingId) = 0;
    // None before the first tracker is made.
    virtual std::shared_ptr<Tracker> defaultTracker() const = 0;
};

class RecordingAnalyticsTracker final : public AnalyticsTracker {
public:
    explicit RecordingAnalyticsTracker(std::shared_ptr<CallLog> log)
        : recorder_("analytics", std::move(log)) {}

    void setDispatchInterval(double seconds) override;
    void setTrackUncaughtExceptions(bool track) override;
    std::shared_ptr<Tracker> trackerWithTrackingId(const std::string& trackingId) override;
    std::shared_ptr<Tracker> defaultTracker() const override { return defaultTracker_; }

private:
    Recorder recorder_;
    std::map<std::string, std::shared_ptr<Tracker>> trackers_;
    std::shared_ptr<Tracker> defaultTracker_;
};

}  // namespace sdk
