#pragma once
// A genre entry of the catalogue answer. Keys (both required): "id", "name".
// Threads and errors: as ENTGenre.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTGenre.h"

class DBGenre : public ENTGenre {
public:
    static constexpr const char* kInsertStatement = "insert or replace into genre(id,name) values(?,?)";

    static std::shared_ptr<DBGenre> genreFromUpdateService(const nlohmann::json& entry);
    // genreID, name.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
