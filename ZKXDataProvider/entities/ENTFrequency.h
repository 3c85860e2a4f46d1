#pragma once
// A broadcast frequency of a station in a city.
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
struct Frequency;
}

class ENTFrequency : public ENTBase {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTFrequency> createFromFrequency(const ENTNative::Frequency& record);

    std::optional<std::string> frequency;
    std::optional<std::int64_t> cityID;

    std::string className() const override { return "ENTFrequency"; }
    // "<ENTFrequency frequency=..., city=...>"
    std::string description() const override;

    // Columns "frequency" and "city". None for no row.
    static std::shared_ptr<ENTFrequency> createFrequencyFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTFrequency>> createFrequenciesFromDB(const ZKXDatabaseRows& rows);
};
