/*
 * Lists the genres that have stations, for one country or for the whole catalogue, sorted by name.
 * The country lists count visible stations only.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/text/Text.h"

namespace {

// A genre comes out of the joins once per station, and DISTINCT folds the repeats into one row.
constexpr const char* kGenresForCountryId =
    "SELECT distinct g.* FROM genre g join radios_genres rg on g.id = rg.genre join radio r on rg.radio = "
    "r.id "
    "where r.country = ? AND r.hidden = 0 ORDER BY g.name ASC";
constexpr const char* kGenresForCountryCode =
    "SELECT distinct g.* FROM genre g join radios_genres rg on g.id = rg.genre join radio r on rg.radio = "
    "r.id "
    "join country ct on r.country = ct.id where ct.code = ? AND r.hidden = 0 ORDER BY g.name ASC";
// Every genre that has a station, hidden ones included.
constexpr const char* kAllGenres =
    "SELECT distinct g.* FROM genre g join radios_genres rg on g.id = rg.genre join radio r on rg.radio = "
    "r.id ORDER BY g.name ASC";

}  // namespace

ENTList<ENTGenre> ZKXDataProvider::allGenresForCountryId(const std::optional<std::int64_t>& countryId) {
    // Without a country id the list is empty and no query runs. The lookup by code behaves
    // differently: it falls back to a default country.
    if (!countryId) return {};
    return ENTGenre::createGenresFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kGenresForCountryId, {*countryId}));
}

// A missing code means "us". Codes are lowercased before the comparison, so "US" gives the same
// list.
ENTList<ENTGenre> ZKXDataProvider::allGenresForCountryCode(const std::optional<std::string>& countryCode) {
    return ENTGenre::createGenresFromDB(ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        kGenresForCountryCode, {platform::asciiLowercased(countryCode.value_or("us"))}));
}

void ZKXDataProvider::allGenresOnComplete(const GenresBlock& block) {
    auto genres = ENTGenre::createGenresFromDB(ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllGenres));
    // Runs before the method returns, on the caller's thread.
    if (block) block(std::move(genres));
}
