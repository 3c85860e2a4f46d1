#pragma once
// A curated list of stations. Not an ENTBase: it has no description of its own.
//
// Threads: plain value; read from several threads once no thread writes it.
// Nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDatabaseRow.h"

class ENTRadioList {
public:
    virtual ~ENTRadioList() = default;

    std::optional<std::int64_t> objectID;
    std::optional<std::string> name;

    // Columns "id" and "name". None for no row.
    static std::shared_ptr<ENTRadioList> createRadioListFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTRadioList>> createRadioListsFromDB(const ZKXDatabaseRows& rows);
};
