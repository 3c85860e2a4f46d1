#pragma once
// The location-data service: initialised with its key, told of foreground and background, asked for
// a background fetch. The stand-in records the calls and answers a fetch with "no data" (result 1)
// on the main queue. Main thread only.

#include <functional>
#include <string>

#include "platform/sdk/Recorder.h"

namespace sdk {

class LocationDataSdk {
public:
    // The fetch results of the platform's background fetch.
    enum class FetchResult { NewData = 0, NoData = 1, Failed = 2 };

    virtual ~LocationDataSdk() = default;
    virtual void initialize(const std::string& key, int environment) = 0;
    virtual void willEnterForeground() = 0;
    virtual void didEnterBackground() = 0;
    virtual void performFetch(std::function<void(FetchResult)> completion) = 0;
};

class RecordingLocationDataSdk final : public LocationDataSdk {
public:
    explicit RecordingLocationDataSdk(std::shared_ptr<CallLog> log)
        : recorder_("location_data", std::move(log)) {}
    void initialize(const std::string& key, int environment) override;
    void willEnterForeground() override { recorder_.record("willEnterForeground"); }
    void didEnterBackground() override { recorder_.record("didEnterBackground"); }
    void performFetch(std::function<void(FetchResult)> completion) override;

private:
    Recorder recorder_;
};

}  // namespace sdk
