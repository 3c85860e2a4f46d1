#pragma once
// A state entry of the catalogue answer. Keys (all required): "id", "name",
// "country_id". Threads and errors: as ENTState.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTState.h"

class DBState : public ENTState {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into state(id,name,country) values(?,?,?)";

    static std::shared_ptr<DBState> stateFromUpdateService(const nlohmann::json& entry);
    // objectID, name, countryID.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
