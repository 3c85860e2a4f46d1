#pragma once
// One order-and-visibility change of an existing station ("global_ops"):
// "id" and "n_ord" required, "hidden" a truth. Thread-safe as a plain value;
// nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "ZKXDataProvider/database/ZKXDatabase.h"

class DBGlobalOps {
public:
    static constexpr const char* kUpdateStatement = "update radio set hidden = ?, ord = ? where id = ?";

    std::int64_t radioId = 0;
    std::optional<std::int64_t> nOrd;
    bool hidden = false;

    static std::shared_ptr<DBGlobalOps> globalOpsFromUpdateService(const nlohmann::json& entry);
    // hidden, nOrd, radioId.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
