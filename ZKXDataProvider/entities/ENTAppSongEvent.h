#pragma once
// One song heard on a station (table app_song_events).
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"

namespace ENTNative {
struct AppSongEvent;
}

class ENTAppSongEvent : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTAppSongEvent> createFromAppSongEvent(const ENTNative::AppSongEvent& record);

    std::int64_t radio = 0;
    // The song matched to the title; 0 when none.
    std::int64_t song = 0;
    std::optional<ZKXDate> startDate;
    std::optional<ZKXDate> endDate;
    bool wasZapping = false;
    // The title as the stream sent it.
    std::optional<std::string> metadata;

    std::string className() const override { return "ENTAppSongEvent"; }
    // The title text.
    std::string description() const override;
    // YES for a song event with the same radio and an equal title (an absent
    // title equals nothing).
    bool isEqual(const ENTBase* other) const override;

    // Columns "radio", "song", "metadata", "start_date" and "end_date"
    // (parsed date texts), "was_zapping". None for no row.
    static std::shared_ptr<ENTAppSongEvent> createAppSongEventFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTAppSongEvent>> createAppSongEventsFromDB(
        const ZKXDatabaseRows& rows);

    // The upload item: "start_date", "end_date" (date texts) and "metadata"
    // when set; always "song_id", "radio_id", "was_zapping".
    nlohmann::json jsonData() const;
};
