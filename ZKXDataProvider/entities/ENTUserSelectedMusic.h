#pragma once
// Favourite and recent entries whose item is a kept chart song.
//
// Threads: as ENTUserSelectedEntity. Nothing throws apart from allocation
// failure.

#include <memory>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTUserSelectedEntity.h"

class ENTUserSelectedMusic : public ENTUserSelectedEntity {
public:
    // The item through ENTMusic::createMusicFromDB and the "timestamp" column; none for
    // no row or when the row gives no item.
    static std::shared_ptr<ENTUserSelectedMusic> createUserSelectedEntityFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTUserSelectedEntity>> createUserSelectedEntitiesFromDB(
        const ZKXDatabaseRows& rows);
};
