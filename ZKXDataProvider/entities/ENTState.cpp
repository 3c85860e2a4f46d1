/*
 * Reads states from database rows and prints them for diagnostics. The list reader hands the
 * single-row reader to ENTReaders::readAll, so one function decides how a row maps to fields.
 */
#include "ZKXDataProvider/entities/ENTState.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTState::description() const {
    return "<" + className() + " name=" + ENTFormat::orNull(name) +
           ", countryId=" + ENTFormat::orNull(countryID) + ">";
}

// Fields are assigned without a check of their own, so a row that lacks a value still gives a
// state.
std::shared_ptr<ENTState> ENTState::createStateFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto state = std::make_shared<ENTState>();
    state->objectID = ZKXRowValue::integer(*row, "id");
    state->name = ZKXRowValue::text(*row, "name");
    state->countryID = ZKXRowValue::integer(*row, "country");
    return state;
}

std::vector<std::shared_ptr<ENTState>> ENTState::createStatesFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTState::createStateFromDB);
}
