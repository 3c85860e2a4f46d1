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

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

namespace ENTNative {
struct RadioList;
}

class ENTRadioList {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTRadioList> createFromRadioList(const ENTNative::RadioList& record);

    virtual ~ENTRadioList() = default;

    std::optional<std::int64_t> objectID;
    std::optional<std::string> name;

    // Columns "id" and "name". None for no row.
    static std::shared_ptr<ENTRadioList> createRadioListFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTRadioList>> createRadioListsFromDB(const ZKXDatabaseRows& rows);
};
