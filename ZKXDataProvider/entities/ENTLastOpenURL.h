#pragma once
// The stream that last played well for a station (the stream cache).
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"

namespace ENTNative {
struct LastOpenURL;
}

class ENTLastOpenURL : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTLastOpenURL> createFromLastOpenURL(const ENTNative::LastOpenURL& record);

    std::int64_t radioID = 0;
    std::int64_t streamID = 0;
    // The address that worked.
    std::optional<std::string> streamUrl;
    // The row's identifier; no reader sets it.
    std::int64_t identifier = 0;

    std::string className() const override { return "ENTLastOpenURL"; }
    // "<ENTLastOpenURL identifier=N, radioID=N, streamID=N, streamUrl=...>"
    std::string description() const override;

    // Columns "radio", "stream", "stream_url". None for no row.
    static std::shared_ptr<ENTLastOpenURL> createLastOpenURLFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTLastOpenURL>> createLastOpenURLsFromDB(const ZKXDatabaseRows& rows);
};
