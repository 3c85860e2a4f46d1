/*
 * Answers the catalogue's station queries: whole lists, identifiers alone, stations for given
 * identifiers, nearby stations and a city label. Longer lists can be read in two steps: a radioIds
 * method gives the visible identifiers in catalogue order, and radiosWithIds loads the stations
 * for a slice of them. StationList descriptions feed both the full and the identifier statements,
 * so the two stay in step. Methods that take a block return at once when it is empty, and answer
 * missing arguments with an empty list delivered on the main queue.
 */
#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/ZKXNearestStations.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"

namespace {

constexpr const char* kAllRadios =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata "
    "FROM radio ORDER BY ord ASC";
// The position within the list, rs.rank, is selected and sorted by here, in place of the
// catalogue's ord.
constexpr const char* kRadiosByList =
    "SELECT id, rs.rank, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata "
    "FROM radio r inner join radio_list_detail rs on rs.radio_list = ? and rs.radio = r.id ORDER BY rs.rank "
    "ASC";
// Hidden stations are filtered in the statement, so radioWithID gives null for them just as for
// unknown ids.
constexpr const char* kRadioWithID =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata "
    "FROM radio WHERE id = ? and hidden = 0";
// The station lists that lists read a page at a time: the tables after FROM, the condition (when
// the joins do not say it all) and whether a station can come more than once (then it is kept
// once). The whole list selects the station columns; the identifiers alone leave hidden stations
// out in the statement (hidden is 0 or 1, as the catalogue writes it). Both go by the catalogue's
// order. A country is found by its code first (codes are unique), so that its stations come in
// the order of the index on (country, ord, hidden), which holds all the identifiers need.
struct StationList {
    const char* from;
    const char* where = nullptr;
    // Turns on GROUP BY r.id in stationsOf.
    bool once = false;
};
// The genre is the first parameter and the country the second; callers must bind them in that
// order.
constexpr StationList kRadiosForGenreInCountry = {
    "radio r INNER JOIN radios_genres rg ON r.id=rg.radio AND rg.genre = ? AND r.country = ?"};
// A station with two rows for the same city, for instance one per frequency, would be listed twice
// without the grouping.
constexpr StationList kRadiosFromCity = {
    "radio r INNER JOIN radios_cities rc ON r.id=rc.radio AND rc.city = ?", nullptr, true};
// A station present in two cities of the state matches twice, so it is grouped too.
constexpr StationList kRadiosFromState = {
    "radio r INNER JOIN radios_cities rc ON r.id=rc.radio inner join city c on c.id = rc.city and c.state = "
    "?",
    nullptr, true};
// A code no country has makes the subquery NULL, and the comparison then matches no station.
constexpr StationList kRadiosForCountryCode = {"radio r",
                                               "r.country = (SELECT id FROM country WHERE code = ?)"};

// Joins the pieces in the order SQL demands: WHERE, then GROUP BY, then ORDER BY. For
// kRadiosFromCity with column r.id and the visibility condition, the text after the joins is
// "WHERE r.hidden IS NOT TRUE GROUP BY r.id ORDER BY r.ord".
std::string stationsOf(const StationList& list, const char* columns, const char* condition) {
    std::string sql = std::string("SELECT ") + columns + " FROM " + list.from;
    if (list.where && condition) {
        sql += std::string(" WHERE ") + list.where + " AND " + condition;
    } else if (list.where || condition) {
        // Exactly one of the two conditions is present here, so no AND is needed.
        sql += std::string(" WHERE ") + (list.where ? list.where : condition);
    }
    return sql + (list.once ? " GROUP BY r.id" : "") + " ORDER BY r.ord";
}

// Hidden stations stay in the result, with the hidden column beside them for the code that builds
// the objects.
std::string allOf(const StationList& list) {
    return stationsOf(list,
                      "r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, "
                      "r.hidden, r.has_metadata",
                      nullptr);
}

// IS NOT TRUE also lets a NULL through, where "hidden = 0" would not.
std::string visibleIdentifiersOf(const StationList& list) {
    return stationsOf(list, "r.id", "r.hidden IS NOT TRUE");
}

// The stations of a JSON array of identifiers, in its order.
constexpr const char* kRadiosWithIdentifiers =
    "SELECT r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, r.hidden, "
    "r.has_metadata FROM json_each(?) j INNER JOIN radio r ON r.id = j.value ORDER BY j.key";

constexpr const char* kRadiosForGenre =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata "
    "FROM radio r INNER JOIN radios_genres rg ON r.id=rg.radio AND rg.genre = ? order by r.ord";
// The caller supplies the wildcards: "jazz" matches only that whole name, "%jazz%" matches it
// anywhere. LIKE ignores the case of ASCII letters by default.
constexpr const char* kRadiosWithName =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata "
    "FROM radio WHERE name like ? ORDER BY ord";
// Cities without coordinates (distance NULL) come after every placed one.
constexpr const char* kCityAndFrequencyNear =
    "select (c.name || case when rc.frequency!='' then ' - ' || rc.frequency else '' end) as "
    "city_and_frequency from radios_cities rc,city c where rc.radio = ? and rc.city=c.id and rc.city!=0 "
    "ORDER BY distance(latitude, longitude, ?, ?) NULLS LAST limit 1";
// Used when the location is not known. Without an ORDER BY, which city is returned for a station
// with several is up to SQLite. A missing or empty frequency leaves the city name alone; otherwise
// the label reads like "Lyon - 98.1".
constexpr const char* kCityAndFrequency =
    "select (c.name || case when rc.frequency!='' then ' - ' || rc.frequency else '' end) as "
    "city_and_frequency from radios_cities rc,city c where rc.radio = ? and rc.city=c.id and rc.city!=0 "
    "limit 1";
// The first three parameters are all the station's own id: to leave it out, to find its genres and
// to find its country. The fourth is the limit. DISTINCT is needed because a station sharing two
// genres with it would otherwise take up two places within the limit.
constexpr const char* kTopCountryRadiosFromSameGenre =
    "select distinct r.* from radio r inner join radios_genres rg on r.id = rg.radio where r.hidden = 0  and "
    "rg.radio != ? and rg.genre in (select genre from radios_genres where radio = ?) and r.country in "
    "(select country from radio where id = ?) order by r.ord asc limit ?";
constexpr const char* kTopRadiosByCountryId =
    "select * from radio where country = ? order by ord asc limit ?";
constexpr const char* kRadiosFromIdSetPrefix = "select * from radio where id in (";

// The number of rows asked for before allNearRadios filters them, so the final list can be
// shorter.
constexpr std::int64_t kNearLimit = 100;

// Goes by the region of the device's locale, not by its position. With no region set the answer is
// false.
bool deviceRegionIsChina() {
    const auto region = platform::DeviceFacts::currentLocale().region;
    return region && platform::asciiLowercased(*region) == "cn";
}

// The identifiers of a "3,1,2" text; none unless every piece is a decimal
// integer (blanks around it allowed).
std::optional<std::vector<std::int64_t>> identifiersOf(std::string_view text) {
    std::vector<std::int64_t> ids;
    while (true) {
        // When no comma is left this is npos, and substr then takes the whole rest as the last
        // piece.
        const auto comma = text.find(',');
        std::string_view piece = text.substr(0, comma);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        // from_chars accepts a minus sign but not a plus, so a leading plus is removed first.
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        std::int64_t id = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
        // One bad piece rejects the whole text: an empty piece ("3,,2" or a trailing comma),
        // leftover characters ("3x") or a number too large for 64 bits.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        ids.push_back(id);
        // The return comes after a piece was added, so a successful result holds at least one
        // identifier. radiosFromIdSet relies on this to avoid an empty "in ()".
        if (comma == std::string_view::npos) return ids;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

// Stations and their label.

ENTList<ENTRadio> ZKXDataProvider::radiosFromRows(const ZKXDatabaseRows& rows) {
    return ENTRadio::createRadiosFromDB(rows);
}

std::shared_ptr<ENTRadio> ZKXDataProvider::radioFromRow(const ZKXDatabaseRow* row) {
    return ENTRadio::createRadioFromDB(row);
}

namespace {

// Runs a station query in the asynchronous form: the block gets the
// stations on the main queue.
void radiosAsync(const std::string& sql, ZKXDatabaseArguments arguments, ZKXDataProvider::RadiosBlock block,
                 ENTList<ENTRadio> (*build)(const ZKXDatabaseRows&)) {
    ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        sql, std::move(arguments),
        [block = std::move(block), build](ZKXDatabaseRows rows) { block(build(rows)); });
}

// Delivers through the main queue instead of calling the block directly, so it does not run inside
// the method that was asked.
void deliverEmpty(ZKXDataProvider::RadiosBlock block) {
    platform::Queue::main().async([block = std::move(block)] { block({}); });
}

}  // namespace

ENTList<ENTRadio> ZKXDataProvider::allRadios() {
    return radiosFromRows(ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllRadios));
}

void ZKXDataProvider::allRadios(RadiosBlock completedBlock) {
    if (!completedBlock) return;
    radiosAsync(kAllRadios, {}, std::move(completedBlock), &radiosFromRows);
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosByList(std::int64_t listId) {
    return radiosFromRows(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kRadiosByList, {listId}));
}

std::shared_ptr<ENTRadio> ZKXDataProvider::radioWithID(std::int64_t radioId) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kRadioWithID, {radioId});
    return rows.empty() ? nullptr : radioFromRow(&rows.front());
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosForGenre(std::int64_t genreId, std::int64_t inCountryID) {
    return radiosFromRows(ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        allOf(kRadiosForGenreInCountry), {genreId, inCountryID}));
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosForGenre(std::int64_t genreId) {
    return radiosFromRows(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kRadiosForGenre, {genreId}));
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosFromCity(std::int64_t cityId) {
    return radiosFromRows(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(allOf(kRadiosFromCity), {cityId}));
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosFromState(std::int64_t stateId) {
    return radiosFromRows(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(allOf(kRadiosFromState), {stateId}));
}

// The limit is bound after the state id because its placeholder is appended behind ORDER BY: the
// result is the first stations by ord. SQLite treats a negative limit as no limit.
void ZKXDataProvider::radiosFromState(std::int64_t stateId, std::int64_t limit, RadiosBlock completedBlock) {
    if (!completedBlock) return;
    radiosAsync(allOf(kRadiosFromState) + " limit ?", {stateId, limit}, std::move(completedBlock),
                &radiosFromRows);
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosForCountryCode(const std::optional<std::string>& countryCode) {
    if (!countryCode) return {};
    return radiosFromRows(ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        allOf(kRadiosForCountryCode), {platform::asciiLowercased(*countryCode)}));
}

void ZKXDataProvider::allRadiosforCountryCode(const std::optional<std::string>& countryCode,
                                              RadiosBlock completedBlock) {
    if (!completedBlock) return;
    if (!countryCode) return deliverEmpty(std::move(completedBlock));
    radiosAsync(allOf(kRadiosForCountryCode), {*countryCode}, std::move(completedBlock), &radiosFromRows);
}

// Gives identifiers only, for lists that load stations page by page. Pass a slice of the result to
// radiosWithIds to get the stations themselves.
std::vector<std::int64_t> ZKXDataProvider::radioIdsForCountryCode(
    const std::optional<std::string>& countryCode) {
    if (!countryCode) return {};
    return ZKXDatabaseWrapper::sharedInstance().integersForQueryWithFormat(
        visibleIdentifiersOf(kRadiosForCountryCode), {platform::asciiLowercased(*countryCode)});
}

std::vector<std::int64_t> ZKXDataProvider::radioIdsForGenre(std::int64_t genreId, std::int64_t inCountryID) {
    return ZKXDatabaseWrapper::sharedInstance().integersForQueryWithFormat(
        visibleIdentifiersOf(kRadiosForGenreInCountry), {genreId, inCountryID});
}

std::vector<std::int64_t> ZKXDataProvider::radioIdsFromCity(std::int64_t cityId) {
    return ZKXDatabaseWrapper::sharedInstance().integersForQueryWithFormat(
        visibleIdentifiersOf(kRadiosFromCity), {cityId});
}

std::vector<std::int64_t> ZKXDataProvider::radioIdsFromState(std::int64_t stateId) {
    return ZKXDatabaseWrapper::sharedInstance().integersForQueryWithFormat(
        visibleIdentifiersOf(kRadiosFromState), {stateId});
}

// The result has one entry per identifier, in the same order, and null where no station could be
// built. For {7, 9, 4} with no station 9, the row for 7 fills place 0, the row for 4 moves past
// place 1 and fills place 2. Callers must check entries for null.
ENTList<ENTRadio> ZKXDataProvider::radiosWithIds(const std::vector<std::int64_t>& radioIds) {
    ENTList<ENTRadio> radios(radioIds.size());
    if (radioIds.empty()) return radios;
    const auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        kRadiosWithIdentifiers, {ZKXCatalogueUpdateWriter::identifierList(radioIds)});
    // Rows come in the identifiers' order; an identifier no station has gives no row.
    std::size_t place = 0;
    for (const auto& row : rows) {
        auto radio = ENTRadio::createRadioFromDBWithHidden(&row);
        if (!radio) continue;
        while (place < radioIds.size() && radioIds[place] != radio->objectID()) ++place;
        if (place == radioIds.size()) break;
        // Moving on after each row lets a repeated identifier fill its own place: {7, 7} joins to
        // two rows, which go to places 0 and 1.
        radios[place++] = std::move(radio);
    }
    return radios;
}

ENTList<ENTRadio> ZKXDataProvider::allRadiosWithName(const std::optional<std::string>& pattern) {
    if (!pattern) return {};
    return radiosFromRows(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kRadiosWithName, {*pattern}));
}

// Takes the nearest rows, narrows them to Chinese stations when the device's region is China, then
// removes repeats. Both steps keep the order in which the rows arrived.
ENTList<ENTRadio> ZKXDataProvider::allNearRadios(double latitude, double longitude) {
    auto radios = radiosFromRows(ZKXNearestStations::rowsNear(latitude, longitude, kNearLimit));
    if (deviceRegionIsChina()) {
        auto china = chinaCountry();
        const auto chinaId = china ? china->countryID : std::nullopt;
        // If the catalogue has no country with code "cn", chinaId is empty and the whole list is
        // removed instead of being left unfiltered.
        std::erase_if(radios, [&](const auto& radio) { return !chinaId || radio->countryID() != chinaId; });
    }
    std::set<std::optional<std::int64_t>> seen;
    // insert reports false for an identifier already in the set, so the first occurrence is kept
    // and later ones go.
    std::erase_if(radios, [&](const auto& radio) { return !seen.insert(radio->objectID()).second; });
    return radios;
}

// Cuts the list after filtering and removing repeats, so those steps do not eat into the limit. A
// negative limit means no cut, 0 gives an empty list, and values above kNearLimit bring no more
// stations.
ENTList<ENTRadio> ZKXDataProvider::allNearRadios(double latitude, double longitude, std::int64_t limit) {
    auto radios = allNearRadios(latitude, longitude);
    if (limit >= 0 && static_cast<std::size_t>(limit) < radios.size()) radios.resize(limit);
    return radios;
}

// Gives the label of one city for the station: the nearest one when the location is ready,
// otherwise one picked without regard to distance. No id or no city row gives an empty optional.
std::optional<std::string> ZKXDataProvider::cityAndFrequencyById(const std::optional<std::int64_t>& radioId) {
    if (!radioId) return std::nullopt;
    auto& location = ZKXLocationManager::sharedManager();
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    ZKXDatabaseRows rows;
    if (location.locationInfoIsReady()) {
        rows = wrapper.executeQueryWithFormat(
            kCityAndFrequencyNear,
            {*radioId, static_cast<double>(location.latitude()), static_cast<double>(location.longitude())});
    } else {
        rows = wrapper.executeQueryWithFormat(kCityAndFrequency, {*radioId});
    }
    return rows.empty() ? std::nullopt : ZKXRowValue::text(rows.front(), "city_and_frequency");
}

void ZKXDataProvider::topCountryRadiosFromSameGenre(const std::optional<std::int64_t>& radioId,
                                                    const std::optional<std::int64_t>& limit,
                                                    RadiosBlock completedBlock) {
    if (!completedBlock) return;
    if (!radioId || !limit) return deliverEmpty(std::move(completedBlock));
    // The order and the repeats must match the four placeholders of
    // kTopCountryRadiosFromSameGenre.
    ZKXDatabaseArguments arguments{*radioId, *radioId, *radioId, *limit};
    // The query is started from a global queue. The lambdas are mutable so that the arguments and
    // the block can be moved onwards instead of copied.
    platform::Queue::global().async(
        [arguments = std::move(arguments), block = std::move(completedBlock)]() mutable {
            ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
                kTopCountryRadiosFromSameGenre, std::move(arguments),
                [block = std::move(block)](ZKXDatabaseRows rows) mutable {
                    // Returns to the main queue, where the stations are built and the block is
                    // called.
                    platform::Queue::main().async(
                        [block = std::move(block), rows = std::move(rows)] { block(radiosFromRows(rows)); });
                });
        });
}

void ZKXDataProvider::topRadiosByCountryId(const std::optional<std::int64_t>& countryId,
                                           const std::optional<std::int64_t>& limit,
                                           RadiosBlock completedBlock) {
    if (!completedBlock) return;
    if (!countryId || !limit) return deliverEmpty(std::move(completedBlock));
    radiosAsync(kTopRadiosByCountryId, {*countryId, *limit}, std::move(completedBlock), &radiosFromRows);
}

// Takes a text such as "3,1,2". The statement has no ORDER BY, so the stations need not come in
// the order of the text; radiosWithIds is the method that keeps an order.
void ZKXDataProvider::radiosFromIdSet(const std::optional<std::string>& idSet, RadiosBlock completedBlock) {
    if (!completedBlock) return;
    auto ids = idSet ? identifiersOf(*idSet) : std::nullopt;
    // Covers both a missing text and one that identifiersOf rejects; valid identifiers beside a
    // bad piece are not looked up.
    if (!ids) return deliverEmpty(std::move(completedBlock));
    std::string sql = kRadiosFromIdSetPrefix;
    ZKXDatabaseArguments arguments;
    for (std::int64_t id : *ids) {
        // An empty argument list marks the first identifier, which gets no comma. Three
        // identifiers end up as "in (?,?,?)", with the values bound and not written into the
        // statement.
        sql += arguments.empty() ? "?" : ",?";
        arguments.emplace_back(id);
    }
    sql += ")";
    radiosAsync(sql, std::move(arguments), std::move(completedBlock), &radiosFromRows);
}
