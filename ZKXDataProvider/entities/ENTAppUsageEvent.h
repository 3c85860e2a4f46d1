#pragma once
// A session boundary of the listening statistics (table app_usage_events).
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"

namespace ENTNative {
struct AppUsageEvent;
}

class ENTAppUsageEvent : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTAppUsageEvent> createFromAppUsageEvent(const ENTNative::AppUsageEvent& record);

    // The session's identifier (a UUID text).
    std::optional<std::string> sessionId;
    // The moment, as a date text (ZKXDateFormatter).
    std::optional<std::string> date;
    // NO for the row that opens the session, YES for the one that closes it.
    bool startUp = false;

    std::string className() const override { return "ENTAppUsageEvent"; }
    // "<ENTAppUsageEvent BEGIN|END session with ID ... at ...>"
    std::string description() const override;

    // Columns "session_id", "date", "startup". None for no row.
    static std::shared_ptr<ENTAppUsageEvent> createAppUsageEventFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTAppUsageEvent>> createAppUsageEventsFromDB(
        const ZKXDatabaseRows& rows);

    // The upload's list: one {"start_date", "end_date"} item per session, in
    // the order sessions first appear; a boundary not seen reads "", a later
    // boundary of the same kind wins. Events without session id are skipped.
    static nlohmann::json jsonDataFromAppUsageEvents(
        const std::vector<std::shared_ptr<ENTAppUsageEvent>>& events);
};
