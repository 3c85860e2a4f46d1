#pragma once
// A station entry of the catalogue answer with its city, genre and stream
// links. Required keys: "country_id", "geolocation_codes", "id", "image_url",
// "n_ord", "name"; "has_metadata", "hidden", "ignore_metadata" are truths;
// "cities", "genres" and "streams" are lists whose elements that give no
// record are left out (a list of another type makes the station invalid).
// Threads and errors: as ENTRadio.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/update/DBCityRadio.h"
#include "ZKXDataProvider/update/DBGenreRadio.h"
#include "ZKXDataProvider/update/DBStream.h"

class DBRadio : public ENTRadio {
public:
    // The name is also stored without its diacritical marks, for the search.
    static constexpr const char* kInsertStatement =
        "insert or replace into radio(id,ord,country,name,image_url,hidden,has_metadata,ignore_metadata,"
        "geolocation_codes,folded_name) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,remove_diacritics(?4))";

    std::optional<std::int64_t> nOrd;
    std::vector<std::shared_ptr<DBCityRadio>> dbcities;
    std::vector<std::shared_ptr<DBGenreRadio>> dbgenres;
    std::vector<std::shared_ptr<DBStream>> dbstreams;

    static std::shared_ptr<DBRadio> radioFromUpdateService(const nlohmann::json& entry);
    // objectID, nOrd, countryID, title, imageURL, hidden, has_metadata,
    // ignoreMetadata, geolocationCodes.
    ZKXDatabaseArguments argsToInsertToDatabase() const;
};
