#pragma once
// A state (region) of a country of the catalogue.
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
struct State;
}

class ENTState : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTState> createFromState(const ENTNative::State& record);

    std::optional<std::int64_t> objectID;
    std::optional<std::string> name;
    std::optional<std::int64_t> countryID;

    std::string className() const override { return "ENTState"; }
    // "<ENTState name=..., countryId=...>"
    std::string description() const override;

    // Columns "id", "name" and "country". None for no row.
    static std::shared_ptr<ENTState> createStateFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTState>> createStatesFromDB(const ZKXDatabaseRows& rows);
};
