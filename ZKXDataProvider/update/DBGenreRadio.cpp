/*
 * Turns a bare identifier into a genre link, which becomes a row once the caller adds the
 * station's id.
 */
#include "ZKXDataProvider/update/DBGenreRadio.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBGenreRadio> DBGenreRadio::genreRadioFromUpdateService(const nlohmann::json& element) {
    auto genre = ZKXUpdateFieldReader::identifier(element);
    // Tested before allocating, so a link always holds a real identifier.
    if (!genre) return nullptr;
    auto link = std::make_shared<DBGenreRadio>();
    link->genre = *genre;
    return link;
}

ZKXDatabaseArguments DBGenreRadio::argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const {
    return {radioId, genre};
}
