#pragma once
// A city entry of the catalogue answer. Keys (all required): "country_id",
// "id", "latitude", "longitude" (degrees, null when unknown), "name",
// "state_id". Threads and errors: as ENTCity.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTCity.h"

class DBCity : public ENTCity {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into city(id,name,latitude,longitude,state,country) values(?,?,?,?,?,?)";

    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<std::int64_t> countryId;
    std::optional<std::int64_t> stateId;

    static std::shared_ptr<DBCity> cityFromUpdateService(const nlohmann::json& entry);
    // cityID, name, latitude, longitude, stateId, countryId.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
