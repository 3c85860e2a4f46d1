#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ZKXDataProvider/database/CustomFuntions.h"
#include "ZKXDataProvider/database/ZKXDatabase.h"

namespace {

// A connection on a memory database with the custom functions registered.
std::unique_ptr<ZKXDatabase> memoryDatabaseWithFunctions() {
    auto db = ZKXDatabase::open(":memory:", ZKXDatabase::OpenMode::ReadWriteCreate);
    EXPECT_TRUE(db && CustomFuntions::addCustomFunctions(*db));
    return db;
}

ZKXDatabaseValue scalar(ZKXDatabase& db, const std::string& sql, const ZKXDatabaseArguments& arguments = {}) {
    auto result = db.executeQuery(sql, arguments);
    EXPECT_TRUE(result) << sql << ": " << db.lastErrorMessage();
    if (!result || !result->next()) return ZKXDatabaseNull{};
    return result->resultDictionary().begin()->second;
}

ZKXDatabaseBlob blobOf(const std::vector<std::uint32_t>& words) {
    ZKXDatabaseBlob blob(words.size() * 4);
    std::memcpy(blob.data(), words.data(), blob.size());
    return blob;
}

TEST(CustomFunctions, DistanceInKilometres) {
    auto db = memoryDatabaseWithFunctions();
    struct Case {
        ZKXDatabaseArguments points;
        std::optional<double> kilometres;  // rounded to 4 places; none for NULL
    };
    const Case cases[] = {
        {{0.0, 0.0, 0.0, 0.0}, 0.0},
        {{std::int64_t{0}, std::int64_t{0}, std::int64_t{1}, std::int64_t{0}}, 111.3187},
        {{40.0, -3.0, 41.0, -3.0}, 111.3187},
        {{51.5074, -0.1278, 51.5074, -0.1278}, 0.0},
        {{ZKXDatabaseNull{}, 0.0, 0.0, 0.0}, std::nullopt},
        {{0.0, 0.0, 0.0, ZKXDatabaseNull{}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = scalar(*db, "SELECT distance(?, ?, ?, ?)", c.points);
        if (!c.kilometres) {
            EXPECT_TRUE(std::holds_alternative<ZKXDatabaseNull>(value));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<double>(value));
        EXPECT_DOUBLE_EQ(std::round(std::get<double>(value) * 10000) / 10000, *c.kilometres);
    }
    auto wrongCount = db->executeQuery("SELECT distance(1, 2, 3)");
    EXPECT_FALSE(wrongCount);
}

TEST(CustomFunctions, IdenticalPointsAreNeverNull) {
    // Rounding pushes the cosine of identical points past 1 for some of them.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180);
    int beyondOne = 0;
    for (int i = 0; i < 2000; ++i) {
        const double lat = latitude(random), lon = longitude(random);
        const double k = 0.01745327;
        if (std::sin(lat * k) * std::sin(lat * k) + std::cos(lat * k) * std::cos(lat * k) > 1) ++beyondOne;
        const double d = CustomFuntions::distance(lat, lon, lat, lon);
        ASSERT_FALSE(std::isnan(d)) << lat << "," << lon;
        ASSERT_LT(d, 0.001);
    }
    EXPECT_GT(beyondOne, 0);  // the case the clamp exists for does occur
}

TEST(CustomFunctions, RankFollowsTheMatchInformation) {
    // p=2 phrases, c=2 columns; per phrase and column: hits in row, hits in all rows, rows with hits.
    const std::vector<std::uint32_t> matchinfo = {2, 2, 1, 4, 1, 0, 3, 2, 2, 2, 1, 3, 6, 2};
    // (1/4)*w1 + (2/2)*w1 + (3/6)*w2 ; the zero hit of phrase 0 column 1 adds nothing.
    EXPECT_DOUBLE_EQ(*CustomFuntions::rank(matchinfo, {2.0, 10.0}), 0.5 + 2.0 + 5.0);
    EXPECT_FALSE(CustomFuntions::rank(matchinfo, {1.0}));
    EXPECT_FALSE(CustomFuntions::rank({2, 2, 1, 4}, {1.0, 1.0}));

    auto db = memoryDatabaseWithFunctions();
    // Registered with six arguments: anything else fails when the statement is prepared.
    EXPECT_FALSE(db->executeQuery("SELECT rank(x'00', 1, 2)"));
    EXPECT_EQ(db->lastErrorMessage(), "wrong number of arguments to function rank()");
    // Six arguments with a blob announcing two columns.
    auto result = db->executeQuery("SELECT rank(?, 1, 1, 1, 1, 1)", {blobOf({1, 2, 1, 1, 1, 0, 0, 0})});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->next());
    EXPECT_TRUE(result->failed());
    EXPECT_EQ(db->lastErrorMessage(), "wrong number of arguments to function rank()");
}

TEST(CustomFunctions, OkapiBM25FReadsEveryPhraseAndColumn) {
    // p=2, c=2, x for (0,0) (0,1) (1,0) (1,1), n=10, averages 4 4, lengths 2 6.
    const std::vector<std::uint32_t> mi = {2, 2, 1, 3, 2, 0, 1, 0, 2, 5, 4, 1, 1, 1, 10, 4, 4, 2, 6};
    const double a = 8, d = 8, n = 10;
    const double k = 1.2 * (0.25 + 0.75 * a / d);
    auto term = [&](double tf, double df, double w) {
        double idf = std::log((n - df + 0.5) / (df + 0.5));
        if (idf < 0) idf = 1 / (n * a);
        return idf * (2.2 * tf / (tf + k) + 1) * w;
    };
    const double expected =
        term(1, 2, 3) + term(0, 0, 0.5) + term(2, 4, 3) + term(1, 1, 0.5) + 30 - std::cbrt(27);
    EXPECT_NEAR(*CustomFuntions::okapiBM25F(mi, {3, 0.5}, 30, 27), expected, 1e-9);

    // A weight missing for a column counts 0; no weights at all leave bonus - cbrt(ord).
    EXPECT_NEAR(*CustomFuntions::okapiBM25F(mi, {}, 12, 8), 12 - 2, 1e-12);
    // Blobs too short for what they announce; zero counts give 0 instead of a division by zero.
    EXPECT_FALSE(CustomFuntions::okapiBM25F({2, 2, 1, 3, 2}, {1, 1}, 0, 0));
    EXPECT_FALSE(CustomFuntions::okapiBM25F({}, {}, 0, 0));
    EXPECT_EQ(*CustomFuntions::okapiBM25F({1, 1, 0, 0, 0, 0, 0, 0}, {1}, 5, 1), 0.0);

    auto db = memoryDatabaseWithFunctions();
    auto result = db->executeQuery("SELECT okapi_bm25f(x'0100', 1, 2)");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->next());
    EXPECT_TRUE(result->failed());
}

TEST(CustomFunctions, OkapiBM25FRanksAFullTextTable) {
    auto db = memoryDatabaseWithFunctions();
    ASSERT_TRUE(db->executeStatements(
        "CREATE VIRTUAL TABLE v USING fts4(name, genres, country);"
        "INSERT INTO v(rowid, name, genres, country) VALUES (1, 'Jazz Radio', 'jazz blues', 'France'),"
        "(2, 'Rock Radio', 'rock', 'Spain'), (3, 'Smooth Jazz', 'jazz', 'Spain'), (4, 'News', 'talk', "
        "'Spain');"));
    auto result = db->executeQuery(
        "SELECT rowid, okapi_bm25f(matchinfo(v, 'pcxnal'), 3, 1, 0, (CASE WHEN country = ? THEN 30 ELSE 0 "
        "END), "
        "rowid) AS score FROM v WHERE v MATCH ? ORDER BY score DESC",
        {std::string("Spain"), std::string("jazz")});
    ASSERT_TRUE(result);
    std::vector<std::int64_t> order;
    while (result->next()) order.push_back(*ZKXRowValue::integer(result->resultDictionary(), "rowid"));
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 1}));  // the country bonus wins over the name
    EXPECT_FALSE(result->failed());

    // Only a bonus and an ord: bonus - cbrt(ord) for every matching row.
    auto plain = db->executeQuery(
        "SELECT okapi_bm25f(matchinfo(v, 'pcxnal'), 5, 8) AS s FROM v WHERE v MATCH 'radio'");
    ASSERT_TRUE(plain);
    while (plain->next()) EXPECT_DOUBLE_EQ(*std::get_if<double>(&plain->resultDictionary()["s"]), 3.0);
}

}  // namespace
