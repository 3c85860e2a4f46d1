#pragma once
// One row of the user-selection table (a favourite or recent entry) without
// the item it points to.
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
struct Entity;
}

class ENTEntity : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTEntity> createFromEntity(const ENTNative::Entity& record);

    // The station, chart song or podcast.
    std::optional<std::int64_t> objectID;
    // 0 station, 1 chart song, 2 podcast.
    std::optional<std::int64_t> type;
    // 0 favourite, 1 recent.
    std::optional<std::int64_t> subtype;
    // When the entry was stored, as the store's timestamp column holds it.
    std::optional<std::int64_t> timestamp;

    std::string className() const override { return "ENTEntity"; }
    // "<ENTEntity type = ..., subtype=...>"
    std::string description() const override;
    std::string classDescription() const { return "Entity"; }
    bool isRegisterable() const { return true; }

    // Columns "id", "type", "subtype", "timestamp". None for no row.
    static std::shared_ptr<ENTEntity> createEntityFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTEntity>> createEntitiesFromDB(const ZKXDatabaseRows& rows);
};
