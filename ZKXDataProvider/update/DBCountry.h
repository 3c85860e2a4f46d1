#pragma once
// A country entry of the catalogue answer. Keys: "name", "country_code",
// "id", "show_in_list" (required; the flag value as it came), "use_states"
// (truth). Threads and errors: as ENTCountry.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTCountry.h"

class DBCountry : public ENTCountry {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into country(id,name,code,use_states,show_in_list) values(?,?,?,?,?)";

    // None when a required key is absent or a value has the wrong type.
    static std::shared_ptr<DBCountry> countryFromUpdateService(const nlohmann::json& entry);
    // countryID, name, countryCode, use_states, enabled.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
