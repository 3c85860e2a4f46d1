/*
 * Turns rows into station entries.
 */
#include "ZKXDataProvider/entities/ENTUserSelectedRadios.h"

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTUserSelectedRadios> ENTUserSelectedRadios::createUserSelectedEntityFromDB(
    const ZKXDatabaseRow* row) {
    // The station reader runs before entryFromDB tests the row, so it receives a null row too. Its
    // null result is what keeps a station out of the list.
    return entryFromDB<ENTUserSelectedRadios>(row, ENTRadio::createRadioFromDB(row));
}

std::vector<std::shared_ptr<ENTUserSelectedEntity>> ENTUserSelectedRadios::createUserSelectedEntitiesFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll<ENTUserSelectedEntity>(rows, &createUserSelectedEntityFromDB);
}
