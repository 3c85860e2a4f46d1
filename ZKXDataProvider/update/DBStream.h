#pragma once
// One element of a station's "streams". Keys (all required): "id", "n_ord"
// (the rank), "quality", "stream_url" (kept as sent: the scrambled form).
// Threads and errors: as ENTStream.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTStream.h"

class DBStream : public ENTStream {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into stream(id,radio,quality,url,rank) values(?,?,?,?,?)";

    static std::shared_ptr<DBStream> streamFromUpdateService(const nlohmann::json& entry);
    // identifier, radioId, quality, streamURL, rank.
    ZKXDatabaseArguments argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const;
};
