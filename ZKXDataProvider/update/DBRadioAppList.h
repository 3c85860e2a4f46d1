#pragma once
// A radio list of the catalogue answer ("radio_app_list"): "id", "name" and
// "rank", all required. Threads and errors: as ENTRadioList.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTRadioList.h"

class DBRadioAppList : public ENTRadioList {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into radio_list(id,name,rank) values(?,?,?)";

    std::optional<std::int64_t> rank;

    static std::shared_ptr<DBRadioAppList> radioAppListFromUpdateService(const nlohmann::json& entry);
    // objectID, name, rank.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
