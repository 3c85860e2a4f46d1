/*
 * Looks up countries in the catalogue: as lists, by station, by code, and whether a country has
 * cities. The list queries keep only countries marked show_in_list, sorted by name. Single lookups
 * go through firstCountry, which turns an empty result into null. allCountriesOnComplete calls its
 * block before returning, while allContries hands its block to the callback form of the query.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"

namespace {

// Adds to the show_in_list test that at least one station, hidden or not, must belong to the
// country. kAllEnableCountries lists countries without that demand.
constexpr const char* kAllCountries =
    "SELECT * FROM country WHERE country.id IN (SELECT DISTINCT country FROM radio) AND show_in_list=1 ORDER "
    "BY name";
constexpr const char* kAllEnableCountries = "SELECT * FROM country WHERE show_in_list=1 ORDER BY name";
constexpr const char* kCountryOfRadio =
    "select c.* from country c, radio r where c.id = r.country AND r.id = ?";
constexpr const char* kCountryWithCode = "SELECT * FROM country WHERE code=?";
constexpr const char* kCountryHasCities = "SELECT 1 FROM city WHERE country = ? LIMIT 1;";

std::shared_ptr<ENTCountry> firstCountry(const ZKXDatabaseRows& rows) {
    return rows.empty() ? nullptr : ENTCountry::createCountryFromDB(&rows.front());
}

}  // namespace

ENTList<ENTCountry> ZKXDataProvider::allCountries() {
    return ENTCountry::createCrountiesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllCountries));
}

void ZKXDataProvider::allCountriesOnComplete(const CountriesBlock& block) {
    auto countries = allCountries();
    if (block) block(std::move(countries));
}

void ZKXDataProvider::allContries(CountriesBlock completedBlock) {
    // The rows would have nowhere to go without a block, so the query is not even started.
    if (!completedBlock) return;
    ZKXDatabaseWrapper::sharedInstance().executeQuery(
        kAllCountries, [block = std::move(completedBlock)](ZKXDatabaseRows rows) {
            block(ENTCountry::createCrountiesFromDB(rows));
        });
}

ENTList<ENTCountry> ZKXDataProvider::allEnableCountries() {
    return ENTCountry::createCrountiesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllEnableCountries));
}

std::shared_ptr<ENTCountry> ZKXDataProvider::countryOfRadio(std::int64_t radioId) {
    return firstCountry(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kCountryOfRadio, {radioId}));
}

std::shared_ptr<ENTCountry> ZKXDataProvider::countryWithCountryCode(
    const std::optional<std::string>& countryCode) {
    // SQLite compares text case-sensitively by default, so the code is lowercased first: "CN" and
    // "cn" find the same row.
    return firstCountry(ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        kCountryWithCode, {platform::asciiLowercased(countryCode.value_or(""))}));
}

std::shared_ptr<ENTCountry> ZKXDataProvider::chinaCountry() {
    return countryWithCountryCode("cn");
}

// Only existence matters, so the statement stops at the first city. It does not look at stations:
// a country can pass here while allCitiesForCountryCode returns nothing, because that query also
// wants a visible station.
bool ZKXDataProvider::countryHasCities(std::int64_t countryId) {
    return !ZKXDatabaseWrapper::sharedInstance()
                .executeQueryWithFormat(kCountryHasCities, {countryId})
                .empty();
}
