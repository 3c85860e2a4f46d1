#pragma once
// Favourite and recent entries whose item is a station.
//
// Threads: as ENTUserSelectedEntity. Nothing throws apart from allocation
// failure.

#include <memory>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTUserSelectedEntity.h"

class ENTUserSelectedRadios : public ENTUserSelectedEntity {
public:
    // The item through ENTRadio::createRadioFromDB and the "timestamp" column; none for
    // no row or when the row gives no item.
    static std::shared_ptr<ENTUserSelectedRadios> createUserSelectedEntityFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTUserSelectedEntity>> createUserSelectedEntitiesFromDB(
        const ZKXDatabaseRows& rows);
};
