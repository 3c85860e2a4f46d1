/*
 * Turns database rows into curated station lists by filling the public fields directly; the plural
 * reader runs the single one over the rows through ENTReaders::readAll, keeping row order.
 */
#include "ZKXDataProvider/entities/ENTRadioList.h"

#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTRadioList> ENTRadioList::createRadioListFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto list = std::make_shared<ENTRadioList>();
    list->objectID = ZKXRowValue::integer(*row, "id");
    list->name = ZKXRowValue::text(*row, "name");
    return list;
}

std::vector<std::shared_ptr<ENTRadioList>> ENTRadioList::createRadioListsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTRadioList::createRadioListFromDB);
}
