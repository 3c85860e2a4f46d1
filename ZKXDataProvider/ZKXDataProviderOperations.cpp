/*
 * Keeps a list of operations in the database: they are added one at a time, read back together and
 * cleared together. Missing numbers are stored as NULL.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kAddOperation =
    "INSERT OR REPLACE INTO operations(object_id, operation_type, object_type, element, timestamp) "
    "VALUES(?,?,?,?,?)";
constexpr const char* kAllOperations = "SELECT * FROM operations";
constexpr const char* kRemoveAllOperations = "DELETE FROM operations";

// NULL keeps a missing number distinct from a real 0.
ZKXDatabaseValue orNull(const std::optional<std::int64_t>& value) {
    return value ? ZKXDatabaseValue(*value) : ZKXDatabaseValue(ZKXDatabaseNull{});
}

}  // namespace

void ZKXDataProvider::addOperation(const std::shared_ptr<ENTOperation>& operation) {
    // An operation without an element is dropped silently.
    if (!operation || !operation->element) return;
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddOperation,
        {orNull(operation->objectID), orNull(operation->operationType), orNull(operation->objectType),
         operation->element->dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
         orNull(operation->timestamp)});
}

// The statement sets no order, so callers must not rely on getting operations in the order they
// were added.
ENTList<ENTOperation> ZKXDataProvider::allOperation() {
    return ENTOperation::createOperationsFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllOperations));
}

void ZKXDataProvider::removeAllOperation() {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveAllOperations);
}
