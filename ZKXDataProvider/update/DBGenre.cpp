/*
 * Converts a genre entry to a record and the record to insert values, dropping the record if the
 * reader ends up invalid.
 */
#include "ZKXDataProvider/update/DBGenre.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBGenre> DBGenre::genreFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto genre = std::make_shared<DBGenre>();
    genre->genreID = read.id("id");
    genre->name = read.text("name");
    return read.valid() ? genre : nullptr;
}

ZKXDatabaseArguments DBGenre::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // Same order as the columns (id,name).
    return {R::value(genreID), R::value(name)};
}
