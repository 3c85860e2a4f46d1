/*
 * Reads a state with its country's id and lays out its row, giving no record when the reader is
 * invalid.
 */
#include "ZKXDataProvider/update/DBState.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBState> DBState::stateFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto state = std::make_shared<DBState>();
    state->objectID = read.id("id");
    state->name = read.text("name");
    state->countryID = read.nullableId("country_id");
    return read.valid() ? state : nullptr;
}

ZKXDatabaseArguments DBState::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // The country's id goes last, matching the columns (id,name,country).
    return {R::value(objectID), R::value(name), R::value(countryID)};
}
