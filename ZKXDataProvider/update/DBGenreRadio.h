#pragma once
// One element of a station's "genres": the element itself is the genre's
// identifier. Thread-safe as a plain value; nothing throws apart from
// allocation failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "ZKXDataProvider/database/ZKXDatabase.h"

class DBGenreRadio {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into radios_genres(radio,genre) values(?,?)";

    std::int64_t genre = 0;

    // None when the element is not an identifier.
    static std::shared_ptr<DBGenreRadio> genreRadioFromUpdateService(const nlohmann::json& element);
    // radioId, genre.
    ZKXDatabaseArguments argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const;
};
