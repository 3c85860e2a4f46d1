/*
 * Builds a station together with its city, genre and stream links from one catalogue entry. The
 * plain keys are read first through one reader, then the three lists, each element going through
 * its own record's factory. Only the station's own row is laid out here; the links need its id
 * passed to them.
 */
#include "ZKXDataProvider/update/DBRadio.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

namespace {

// The records of a list key: absent or null gives none; a list gives the
// elements that make a record; anything else is a wrong type.
template <class Record, class Make>
bool readList(const nlohmann::json& entry, const char* key, Make make,
              std::vector<std::shared_ptr<Record>>& out) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return true;
    if (!it->is_array()) return false;
    for (const auto& element : *it) {
        // A factory answers null for an unusable element, so one bad link is skipped without
        // losing the station.
        if (auto record = make(element)) out.push_back(std::move(record));
    }
    return true;
}

}  // namespace

std::shared_ptr<DBRadio> DBRadio::radioFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto radio = std::make_shared<DBRadio>();
    radio->setCountryID(read.nullableId("country_id"));
    radio->setGeolocationCodes(read.text("geolocation_codes"));
    radio->setHas_metadata(read.truth("has_metadata"));
    radio->setHidden(read.truth("hidden"));
    radio->setIgnoreMetadata(read.truth("ignore_metadata"));
    radio->setObjectID(read.id("id"));
    radio->setImageURL(read.text("image_url"));
    radio->nOrd = read.integer("n_ord");
    radio->setTitle(read.text("name"));
    // Checked before the lists, so no links are built for a station that is already refused.
    if (!read.valid()) return nullptr;
    bool listsValid = readList(entry, "cities", DBCityRadio::cityRadioFromUpdateService, radio->dbcities) &&
                      readList(entry, "genres", DBGenreRadio::genreRadioFromUpdateService, radio->dbgenres) &&
                      readList(entry, "streams", DBStream::streamFromUpdateService, radio->dbstreams);
    return listsValid ? radio : nullptr;
}

ZKXDatabaseArguments DBRadio::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // Nine values for ten columns: ?4, the title, also feeds folded_name, so it is passed once.
    return {
        R::value(objectID()),        R::value(nOrd),     R::value(countryID()),    R::value(title()),
        R::value(imageURL()),        R::value(hidden()), R::value(has_metadata()), R::value(ignoreMetadata()),
        R::value(geolocationCodes())};
}
