/*
 * Makes a radio list's own record and row from its entry; the list's members are separate records.
 */
#include "ZKXDataProvider/update/DBRadioAppList.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBRadioAppList> DBRadioAppList::radioAppListFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto list = std::make_shared<DBRadioAppList>();
    list->objectID = read.id("id");
    list->name = read.text("name");
    list->rank = read.integer("rank");
    // Checked once, after the last read, so a half-filled list is never returned.
    return read.valid() ? list : nullptr;
}

ZKXDatabaseArguments DBRadioAppList::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    return {R::value(objectID), R::value(name), R::value(rank)};
}
