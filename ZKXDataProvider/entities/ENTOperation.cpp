/*
 * Restores waiting operations from database rows, with createOperationFromDB as the per-row step
 * of the list reader. Of the columns, only "element" can reject a row.
 */
#include "ZKXDataProvider/entities/ENTOperation.h"

#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTOperation> ENTOperation::createOperationFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto operation = std::make_shared<ENTOperation>();
    operation->objectID = ZKXRowValue::integer(*row, "object_id");
    operation->operationType = ZKXRowValue::integer(*row, "operation_type");
    operation->objectType = ZKXRowValue::integer(*row, "object_type");
    operation->timestamp = ZKXRowValue::integer(*row, "timestamp");
    if (auto text = ZKXRowValue::text(*row, "element")) {
        auto element = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        // With exceptions off, bad text parses to a discarded value, which is not an object, so
        // one test covers both broken JSON and valid text such as "[1]"; "{}" is kept.
        if (!element.is_object()) return nullptr;
        operation->element = std::move(element);
    }
    return operation;
}

std::vector<std::shared_ptr<ENTOperation>> ENTOperation::createOperationsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTOperation::createOperationFromDB);
}
