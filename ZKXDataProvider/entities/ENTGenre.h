#pragma once
// A genre of the catalogue.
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
struct Genre;
}

class ENTGenre : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTGenre> createFromGenre(const ENTNative::Genre& record);

    std::optional<std::int64_t> genreID;
    std::optional<std::string> name;

    std::string className() const override { return "ENTGenre"; }
    // "<ENTGenre id=..., name=...>"
    std::string description() const override;

    // Columns "id" and "name". None for no row.
    static std::shared_ptr<ENTGenre> createGenreFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTGenre>> createGenresFromDB(const ZKXDatabaseRows& rows);
};
