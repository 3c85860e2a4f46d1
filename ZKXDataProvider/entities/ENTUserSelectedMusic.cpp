/*
 * Builds kept-song entries from rows that hold both the song's columns and the timestamp. The list
 * uses base-class pointers, so its type matches that of the other item kinds.
 */
#include "ZKXDataProvider/entities/ENTUserSelectedMusic.h"

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTUserSelectedMusic> ENTUserSelectedMusic::createUserSelectedEntityFromDB(
    const ZKXDatabaseRow* row) {
    return entryFromDB<ENTUserSelectedMusic>(row, ENTMusic::createMusicFromDB(row));
}

std::vector<std::shared_ptr<ENTUserSelectedEntity>> ENTUserSelectedMusic::createUserSelectedEntitiesFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll<ENTUserSelectedEntity>(rows, &createUserSelectedEntityFromDB);
}
