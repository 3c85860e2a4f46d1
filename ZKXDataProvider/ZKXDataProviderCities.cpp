/*
 * Reads cities and station frequencies from the catalogue database. Each method runs one statement
 * on the calling thread and has the entity class build objects from the rows. The two block
 * methods are synchronous as well: the block is called before they return, and without a block the
 * query still runs.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

// The joins give one row per station in a city, so DISTINCT is needed: three visible stations in
// one city yield that city once. A city whose stations are all hidden is left out.
constexpr const char* kCitiesForCountry =
    "SELECT distinct c.* FROM city c join radios_cities rc on c.id = rc.city join radio r on rc.radio = r.id "
    "where c.country = ? AND r.hidden = 0 ORDER BY c.name";
constexpr const char* kCityById =
    "SELECT id, name, state, country, latitude, longitude FROM city WHERE id = ?";
constexpr const char* kCitiesByState = "select * from city where state = ? order by name";
constexpr const char* kFrequencesOfRadio = "SELECT frequency, city from radios_cities where radio = ?";

}  // namespace

// Takes the numeric country id stored in city.country, not a code such as "cn".
void ZKXDataProvider::allCitiesForCountryCode(std::int64_t countryId, const CitiesBlock& onComplete) {
    auto cities = ENTCity::createCitiesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kCitiesForCountry, {countryId}));
    if (onComplete) onComplete(std::move(cities));
}

std::shared_ptr<ENTCity> ZKXDataProvider::cityById(std::int64_t cityId) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kCityById, {cityId});
    // An unknown id gives null.
    return rows.empty() ? nullptr : ENTCity::createCityFromDB(&rows.front());
}

ENTList<ENTCity> ZKXDataProvider::allCitiesByState(std::int64_t stateId) {
    return ENTCity::createCitiesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kCitiesByState, {stateId}));
}

void ZKXDataProvider::allFrequencesOfRadio(std::int64_t radioId, const FrequenciesBlock& onComplete) {
    auto frequencies = ENTFrequency::createFrequenciesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kFrequencesOfRadio, {radioId}));
    if (onComplete) onComplete(std::move(frequencies));
}
