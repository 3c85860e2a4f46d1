#pragma once
// A country of the catalogue.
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
struct Country;
}

class ENTCountry : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTCountry> createFromCountry(const ENTNative::Country& record);

    // The country is browsed by states.
    bool use_states = false;
    // Lower-case two-letter code.
    std::optional<std::string> countryCode;
    std::optional<std::int64_t> countryID;
    // The row's show_in_list value as a number (0 is a value, not absence).
    std::optional<std::int64_t> enabled;
    std::optional<std::string> name;

    std::string className() const override { return "ENTCountry"; }
    // "<ENTCountry id=..., countryCode=..., enabled=yes|no, name=...>", where
    // enabled reads "yes" whenever a value is present, 0 included.
    std::string description() const override;

    // Columns "id", "name", "code", "use_states" (its truth) and
    // "show_in_list" (the number). None for no row.
    static std::shared_ptr<ENTCountry> createCountryFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTCountry>> createCrountiesFromDB(const ZKXDatabaseRows& rows);
};
