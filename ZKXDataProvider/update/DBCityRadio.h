#pragma once
// One element of a station's "cities": "city_id" (an identifier; 0 means no
// city) and "frequency" (text, null for none), both required. Thread-safe as
// a plain value; nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/database/ZKXDatabase.h"

class DBCityRadio {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into radios_cities(radio,city,frequency) values(?,?,?)";

    std::int64_t city = 0;
    std::optional<std::string> frequency;

    static std::shared_ptr<DBCityRadio> cityRadioFromUpdateService(const nlohmann::json& entry);
    // radioId, city, frequency.
    ZKXDatabaseArguments argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const;
};
