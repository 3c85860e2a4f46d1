#pragma once
// One stream of a station. The catalogue stores the address scrambled; the
// reader unscrambles it with the station's and this stream's identifiers
// (Obfuscation.h).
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
struct Stream;
}

class ENTStream : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTStream> createFromStream(const ENTNative::Stream& record);

    std::optional<std::int64_t> identifier;
    std::optional<std::int64_t> quality;
    // Streams are tried in ascending rank.
    std::optional<std::int64_t> rank;
    // The plain address.
    std::optional<std::string> streamURL;

    std::string className() const override { return "ENTStream"; }
    // "<ENTStream identifier=..., url=..., quality=..., rank=...>"
    std::string description() const override;

    // Orders by rank; an absent rank sorts first.
    ENTComparisonResult compareTo(const ENTStream& other) const;

    // Columns "id", "url" (unscrambled with radioId and the row's "id", 0
    // without one), "quality" and "rank". None for no row.
    static std::shared_ptr<ENTStream> createStreamFromDB(const ZKXDatabaseRow* row, std::int64_t andRadioId);
    static std::vector<std::shared_ptr<ENTStream>> createStreamsFromDB(const ZKXDatabaseRows& rows,
                                                                       std::int64_t andRadioId);
};
