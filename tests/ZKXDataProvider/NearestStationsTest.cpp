/*
 * Checks the nearest-stations search against the plain SQL statement it has to agree with, row for
 * row and in the same order. A generated catalogue supplies ties and gaps, and a second test uses
 * the seeded one for known answers. The packaged file is filled before the scoped wrapper exists,
 * and the wrapper then serves both the statement and the search.
 */
#include <gtest/gtest.h>

#include <random>

#include "ZKXDataProvider/ZKXNearestStations.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "tests/support/DatabaseTestSupport.h"

namespace {

using zkxtest::CatalogueHome;

// A row without an integer id becomes -1 and is not dropped, so positions in two lists still match
// up.
std::vector<std::int64_t> idsOf(const ZKXDatabaseRows& rows) {
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(ZKXRowValue::integer(row, "id").value_or(-1));
    return ids;
}

// A catalogue of many cities and stations with the awkward cases: cities at
// the same place, cities without coordinates, cities without stations,
// stations in several cities, equal ords, and links of missing stations.
void fillSyntheticCatalogue(const std::filesystem::path& file) {
    // Fixed seeds repeat the same catalogue and places on each run, so a failure can be
    // reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> latitude(35, 60), longitude(-10, 30);
    // One transaction spans the thousands of inserts; otherwise SQLite would commit each of them
    // separately.
    std::string sql = "DELETE FROM radio; DELETE FROM city; DELETE FROM radios_cities; BEGIN;";
    for (int city = 1; city <= 600; ++city) {
        // Tested before the twins, so city 350, a multiple of both 50 and 7, has no coordinates.
        if (city % 50 == 0) {
            sql += "INSERT INTO city(id, name) VALUES (" + std::to_string(city) + ", 'Nowhere');";
        } else if (city % 7 == 0) {
            // Copies the city inserted just before, so ids must ascend: 7 gets the place of 6.
            // City 301 copies the missing coordinates of 300.
            sql += "INSERT INTO city(id, name, latitude, longitude) SELECT " + std::to_string(city) +
                   ", 'Twin', latitude, longitude FROM city WHERE id = " + std::to_string(city - 1) + ";";
        } else {
            sql += "INSERT INTO city(id, name, latitude, longitude) VALUES (" + std::to_string(city) +
                   ", 'City', " + std::to_string(latitude(random)) + ", " +
                   std::to_string(longitude(random)) + ");";
        }
    }
    for (int radio = 1; radio <= 2500; ++radio) {
        // Taking ord modulo 900 makes ties: stations 1, 901 and 1801 all get ord 1.
        sql += "INSERT INTO radio(id, ord, name, hidden) VALUES (" + std::to_string(radio) + ", " +
               std::to_string(radio % 900) + ", 'Station', " + std::to_string(radio % 31 == 0) + ");";
        for (int link = 0, links = 1 + static_cast<int>(random() % 3); link < links; ++link) {
            const int city = static_cast<int>(random() % 560) + 1;  // the last cities have no station
            // A station can draw the same city twice; OR IGNORE skips a link that breaks a
            // uniqueness rule where a plain INSERT would fail.
            sql += "INSERT OR IGNORE INTO radios_cities(radio, city, frequency) VALUES (" +
                   std::to_string(radio) + ", " + std::to_string(city) + ", '');";
        }
    }
    sql += "INSERT INTO radios_cities(radio, city, frequency) VALUES (99999, 3, ''), (99998, 3, '');";
    sql += "COMMIT;";
    zkxtest::execute(file, sql);
}

TEST(NearestStations, RowsAreThoseOfThePlainStatement) {
    CatalogueHome home;
    fillSyntheticCatalogue(home.packagedFile());
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = scoped.instance();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> latitude(30, 65), longitude(-15, 35);
    std::vector<std::pair<double, double>> places = {{0, 0}, {-80, 170}};
    for (int i = 0; i < 22; ++i) places.emplace_back(latitude(random), longitude(random));
    const auto twin =
        zkxtest::query(zkxtest::workingCatalogue(), "SELECT latitude, longitude FROM city WHERE id = 7");
    // City 7 is the twin of city 6, so from this place both are at distance zero and the tie has
    // to be settled as in the statement.
    places.emplace_back(*std::get_if<double>(&twin[0].at("latitude")),
                        *std::get_if<double>(&twin[0].at("longitude")));

    // 3000 exceeds the 2500 stations, so that limit cuts nothing off, while 1 keeps just the first
    // row.
    for (std::int64_t limit : {100, 1, 3000}) {
        for (const auto& [lat, lon] : places) {
            SCOPED_TRACE(std::to_string(lat) + "," + std::to_string(lon) + " limit " + std::to_string(limit));
            auto plain = wrapper.executeQueryWithFormat(ZKXNearestStations::kStatement, {lat, lon, limit});
            auto rows = ZKXNearestStations::rowsNear(lat, lon, limit);
            // Ids go first because a wrong order is easier to read from them than from whole rows.
            ASSERT_EQ(idsOf(rows), idsOf(plain));
            ASSERT_EQ(rows, plain);  // same columns too
        }
    }
}

TEST(NearestStations, PlacesWithoutCoordinatesComeLast) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    // In the seed, "Polar Night Radio" (56) is the only station of a city without coordinates.
    auto all = idsOf(ZKXNearestStations::rowsNear(-77.8, 166.7, 1000));
    // back() on an empty vector is undefined, so this check has to stop the test.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), 56);
    auto madrid = idsOf(ZKXNearestStations::rowsNear(40.4168, -3.7038, 3));
    EXPECT_EQ(madrid, (std::vector<std::int64_t>{25, 34, 26}));  // the two Madrid stations by ord, then Ibiza
}

}  // namespace
