#pragma once
// A city of the catalogue.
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
struct City;
}

class ENTCity : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTCity> createFromCity(const ENTNative::City& record);

    std::optional<std::int64_t> cityID;
    std::optional<std::string> name;

    std::string className() const override { return "ENTCity"; }
    // "<ENTCity id=..., name=...>"
    std::string description() const override;

    // Columns "id" and "name". None for no row.
    static std::shared_ptr<ENTCity> createCityFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTCity>> createCitiesFromDB(const ZKXDatabaseRows& rows);
};
