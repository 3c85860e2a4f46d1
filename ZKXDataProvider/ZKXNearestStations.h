#pragma once
// The station-and-city rows nearest to a position, for the nearest-stations
// list: the rows of
//
//   SELECT r.id, ord, r.name, image_url, r.country, geolocation_codes,
//          ignore_metadata, hidden, has_metadata FROM radio r
//   INNER JOIN radios_cities rc ON r.id=rc.radio
//   inner join city c on rc.city = c.id
//   ORDER BY distance(latitude, longitude, ?, ?) NULLS LAST, r.ord limit ?
//
// (kStatement), nearest city first, ord breaking ties, places without
// coordinates last. That statement reads every station of every city before
// it sorts; rowsNear() gets the same rows by ranking the cities first, which
// are far fewer, and reading only the stations of the nearest
// kCandidateCities cities that can reach the limit (kStatementByCity). When
// that cannot prove its rows are kStatement's (fewer rows than the limit, or
// a row as far as the last city ranked) it runs kStatement itself.
//
// Threads: any thread (through the shared wrapper). Nothing throws apart
// from allocation failure; a failed statement gives no rows.

#include <cstdint>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"

class ZKXNearestStations {
public:
    // Binds latitude, longitude, limit.
    static constexpr const char* kStatement =
        "SELECT r.id, ord, r.name, image_url, r.country, geolocation_codes, ignore_metadata, hidden, "
        "has_metadata "
        "FROM radio r INNER JOIN radios_cities rc ON r.id=rc.radio inner join city c on rc.city = c.id ORDER "
        "BY "
        "distance(latitude, longitude, ?1, ?2) NULLS LAST,r.ord limit ?3";

    // How many of the nearest cities kStatementByCity looks at, per row asked.
    static constexpr std::int64_t kCandidateCitiesPerRow = 3;

    // Binds latitude, longitude, limit, number of cities. A city among the
    // nearest takes part when fewer than `limit` city links are strictly
    // nearer than it. Each row also carries zkx_distance (its city's),
    // zkx_cut (1 when there may be cities beyond those ranked), zkx_boundary
    // (the farthest distance ranked) and zkx_unplaced (1 when a ranked city
    // has no coordinates).
    static constexpr const char* kStatementByCity =
        "WITH nearest AS (SELECT c.id AS city, distance(c.latitude, c.longitude, ?1, ?2) AS d FROM city c "
        "ORDER BY d NULLS LAST LIMIT ?4), "
        "ranked AS (SELECT count(*) >= ?4 AS cut, max(d) AS boundary, count(*) > count(d) AS unplaced FROM "
        "nearest), "
        "counted AS (SELECT city, d, (SELECT count(*) FROM radios_cities rc WHERE rc.city = nearest.city) AS "
        "links FROM nearest), "
        "reach AS (SELECT city, d, coalesce(sum(links) OVER (ORDER BY d NULLS LAST GROUPS BETWEEN UNBOUNDED "
        "PRECEDING AND 1 PRECEDING), 0) AS nearer FROM counted WHERE links > 0) "
        "SELECT r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, "
        "r.hidden, "
        "r.has_metadata, reach.d AS zkx_distance, ranked.cut AS zkx_cut, ranked.boundary AS zkx_boundary, "
        "ranked.unplaced AS zkx_unplaced FROM reach INNER JOIN radios_cities rc ON rc.city = reach.city "
        "INNER "
        "JOIN radio r ON r.id = rc.radio CROSS JOIN ranked WHERE reach.nearer < ?3 ORDER BY reach.d NULLS "
        "LAST, "
        "r.ord LIMIT ?3";

    // At most `limit` rows, as kStatement gives them.
    static ZKXDatabaseRows rowsNear(double latitude, double longitude, std::int64_t limit = 100);
};
