/*
 * Builds ENTGenre values from rows and prints them, with createGenreFromDB as the per-row step of
 * createGenresFromDB.
 */
#include "ZKXDataProvider/entities/ENTGenre.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTGenre::description() const {
    // A genre without a name prints like "<ENTGenre id=7, name=(null)>"; a derived class shows its
    // own className.
    return "<" + className() + " id=" + ENTFormat::orNull(genreID) + ", name=" + ENTFormat::orNull(name) +
           ">";
}

std::shared_ptr<ENTGenre> ENTGenre::createGenreFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto genre = std::make_shared<ENTGenre>();
    genre->genreID = ZKXRowValue::integer(*row, "id");
    genre->name = ZKXRowValue::text(*row, "name");
    return genre;
}

std::vector<std::shared_ptr<ENTGenre>> ENTGenre::createGenresFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTGenre::createGenreFromDB);
}
