#pragma once
// One try of one stream of a station (table app_playback_events).
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"

namespace ENTNative {
struct AppPlaybackEvent;
}

class ENTAppPlaybackEvent : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTAppPlaybackEvent> createFromAppPlaybackEvent(
        const ENTNative::AppPlaybackEvent& record);

    std::int64_t radio = 0;
    std::int64_t stream = 0;
    // The address tried; not uploaded.
    std::optional<std::string> streamURL;
    // Date texts as stored (ZKXDateFormatter), unchanged.
    std::optional<std::string> startDate;  // the connection attempt began
    std::optional<std::string> playDate;   // audio started (or the failed try's start; "" if none)
    std::optional<std::string> endDate;    // the try ended
    bool success = false;
    bool hasMetadata = false;
    // -1 when there was no error.
    std::int64_t errorCode = -1;
    std::optional<std::string> errorDomain;
    std::optional<std::string> errorDescription;

    std::string className() const override { return "ENTAppPlaybackEvent"; }
    std::string description() const override;
    // YES for a playback event with the same radio and stream and an equal
    // end-date text (an absent end date equals nothing).
    bool isEqual(const ENTBase* other) const override;

    // Columns "radio", "start_date", "play_date", "end_date", "success",
    // "stream", "metadata", "stream_url", "error_domain", "error_code",
    // "error_description". None for no row.
    static std::shared_ptr<ENTAppPlaybackEvent> createAppPlaybackEventFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTAppPlaybackEvent>> createAppPlaybackEventsFromDB(
        const ZKXDatabaseRows& rows);

    // The upload item: "connecting_date", "end_date", "error_domain",
    // "error_description", "start_date" (the play date) when set; always
    // "has_metadata", "radio_id", "stream_id", "error_code", "success".
    nlohmann::json jsonData() const;
};
