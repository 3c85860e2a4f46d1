#pragma once
// A favourites-synchronisation operation that did not reach the service and
// waits in the operations table to be sent again.
//
// Threads: plain value; read from several threads once no thread writes it.
// Nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

namespace ENTNative {
struct Operation;
}

class ENTOperation {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTOperation> createFromOperation(const ENTNative::Operation& record);

    virtual ~ENTOperation() = default;

    std::optional<std::int64_t> objectID;
    // 2 add, 1 remove.
    std::optional<std::int64_t> operationType;
    // 1 station, 2 podcast, 3 chart song, 4 app song.
    std::optional<std::int64_t> objectType;
    // The item as it is sent to the service (its "action" and "element").
    std::optional<nlohmann::json> element;
    // The favourites timestamp of the request the operation came from.
    std::optional<std::int64_t> timestamp;

    // Columns "object_id", "operation_type", "object_type", "timestamp" and
    // "element" (a JSON object as text). None for no row, and none when
    // "element" holds text that is not a JSON object: such a row is dropped.
    // Without "element" (or with NULL there) the operation has no element.
    static std::shared_ptr<ENTOperation> createOperationFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTOperation>> createOperationsFromDB(const ZKXDatabaseRows& rows);
};
