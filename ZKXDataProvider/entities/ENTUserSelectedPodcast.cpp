/*
 * Pairs a podcast with its timestamp, both taken from one row, so a query must supply the columns
 * of both. A row whose podcast can't be built gives no entry.
 */
#include "ZKXDataProvider/entities/ENTUserSelectedPodcast.h"

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTUserSelectedPodcast> ENTUserSelectedPodcast::createUserSelectedEntityFromDB(
    const ZKXDatabaseRow* row) {
    return entryFromDB<ENTUserSelectedPodcast>(row, ENTPodcast::createPodcastFromDB(row));
}

std::vector<std::shared_ptr<ENTUserSelectedEntity>> ENTUserSelectedPodcast::createUserSelectedEntitiesFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll<ENTUserSelectedEntity>(rows, &createUserSelectedEntityFromDB);
}
