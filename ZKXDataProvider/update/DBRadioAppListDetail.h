#pragma once
// A member of a radio list ("radio_app_list_detail"): "radio_app_list_id",
// "radio_id" and "rank", all required. Thread-safe as a plain value; nothing
// throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "ZKXDataProvider/database/ZKXDatabase.h"

class DBRadioAppListDetail {
public:
    static constexpr const char* kInsertStatement =
        "insert or replace into radio_list_detail(radio_list,radio,rank) values(?,?,?)";

    std::int64_t radioAppList = 0;
    std::int64_t radio = 0;
    std::optional<std::int64_t> rank;

    static std::shared_ptr<DBRadioAppListDetail> radioAppListDetailFromUpdateService(
        const nlohmann::json& entry);
    // radioAppList, radio, rank.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
