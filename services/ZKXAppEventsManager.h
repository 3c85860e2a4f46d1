#pragma once
// The listening statistics: the application's sessions, the length of every stream try added to the
// stored listening time, the listening goals, and the periodic upload of the four kinds of events
// (sessions, stream tries, songs heard, podcast listening) to the statistics service ("statistics"
// on the statistics host).
//
// A session is open from registerSessionBeginWithDispatchEvents to registerSessionEnd and lives
// meanwhile only in the standard settings store ("kUDKeySessionIdentifier",
// "kUDKeySessionStartDate"); a session an earlier run never closed is recorded at the next begin with
// an empty end date.
//
// An upload reads each event table together with its last row id and, once the service accepted the
// events, removes the rows up to those ids only: rows written while the request was in flight stay
// for the next upload. One upload runs at a time: a timer tick (or the first delayed upload) while
// one is in flight sends nothing. The service refuses an upload with "objects" {"error": true}; a
// failed request keeps the rows too; every other answer (an answer without "objects" included)
// counts as accepted. Answer values that are JSON null or of the wrong type count as absent. With
// dispatching off the events are deleted instead of sent. The device and user tokens are secrets:
// nothing here logs them.
//
// Threads: main queue only; the timer, the delayed first upload and the service's answers run on the
// main queue, and the delegate is called on the main queue. The shared instance lives for the
// process; tests replace it with ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the
// web-service clients throw when a request cannot be started.

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/api/ZKXStatsOrbelinAPIManager.h"
#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "platform/runloop/Timer.h"

// Told of the listening goals. Optional: reachedGoal ("reachedGoal:"), called with one goal
// identifier (ZKXListeningGoals.h) per crossing of a threshold, on the main queue.
class ZKXAppEventsDelegate : public platform::Protocol {
public:
    static constexpr std::string_view kReachedGoalSelector = "reachedGoal:";

    virtual void reachedGoal(const std::string& goal) {}
};

class ZKXAppEventsManager : public std::enable_shared_from_this<ZKXAppEventsManager> {
public:
    static constexpr const char* kSessionIdentifierKey = "kUDKeySessionIdentifier";
    static constexpr const char* kSessionStartDateKey = "kUDKeySessionStartDate";
    // Used when the catalogue has no usable upload interval.
    static constexpr std::chrono::seconds kDefaultDispatchInterval{600};
    static constexpr std::chrono::seconds kFirstDispatchDelay{2};

    enum class DispatchEvents { No, Yes };

    // Makes the statistics client from the deployment settings in force.
    ZKXAppEventsManager();
    ZKXAppEventsManager(const ZKXAppEventsManager&) = delete;
    ZKXAppEventsManager& operator=(const ZKXAppEventsManager&) = delete;

    static std::shared_ptr<ZKXAppEventsManager> sharedInstance();

    std::shared_ptr<ZKXAppEventsDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZKXAppEventsDelegate> delegate) { delegate_ = std::move(delegate); }

    // The open session's identifier; none while no session is open.
    const std::optional<std::string>& sessionID() const { return sessionID_; }
    bool shouldDispatchEvents() const { return shouldDispatchEvents_; }
    const std::shared_ptr<ZKXStatsOrbelinAPIManager>& statsManager() const { return statsManager_; }

    // Records a session an earlier run left open, opens a new one, starts the repeating upload
    // timer and uploads once kFirstDispatchDelay later. With DispatchEvents::No every upload
    // deletes the events instead.
    void registerSessionBeginWithDispatchEvents(DispatchEvents dispatchEvents);
    // Records the open session (a start row and an end row) and forgets it. Does nothing when this
    // run opened no session: a session left by an earlier run is kept for the next begin.
    void registerSessionEnd();

    // Records one stream try and adds the seconds from `playDate` to now (none: nothing; a play
    // date in the future: nothing) to the listening time, telling the shared instance's delegate of
    // a goal reached. The try's end is now; `endDate` is not used.
    static void addAppPlaybackEventForRadioID(std::int64_t radioId, const std::optional<ZKXDate>& startDate,
                                              const std::optional<ZKXDate>& playDate,
                                              const std::optional<ZKXDate>& endDate, bool success,
                                              std::int64_t streamID,
                                              const std::optional<std::string>& streamURL, bool metadata,
                                              const std::optional<platform::Error>& error);

    // Uploads the pending events (or deletes them with dispatching off).
    void dispatchEvents();

    // The catalogue's "setting_key.network_requests.dispatch_events.time_interval" in whole
    // seconds; kDefaultDispatchInterval when it is absent, not an integer or not positive.
    static std::chrono::seconds dispatchInterval();

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXAppEventsManager>::ScopedReplacement;

private:
    // The last row id read of each table: what an accepted upload removes.
    struct UploadedRows {
        std::int64_t playback = 0;
        std::int64_t podcast = 0;
        std::int64_t usage = 0;
        std::int64_t song = 0;
    };

    void uploadWithDeviceToken(const std::string& deviceToken);
    void finishUpload(const std::optional<nlohmann::json>& answer, const UploadedRows& rows);

    platform::WeakDelegate<ZKXAppEventsDelegate> delegate_;
    std::optional<std::string> sessionID_;
    platform::Timer eventsDispatchTimer_;
    std::shared_ptr<ZKXStatsOrbelinAPIManager> statsManager_;
    bool shouldDispatchEvents_ = false;
    // From asking for the device token until the service's outcome.
    bool uploadInFlight_ = false;
};
