/*
 * Writes parsed catalogue answers into a fresh SQLite database and reads the tables back as lines
 * of text to compare. The first test writes a full answer and then a set of changes on top of it,
 * so its second half depends on the rows left by the first. The other two make statements fail on
 * purpose, with a dropped table, a trigger or a unique index, to show what is rolled back and what
 * survives. Each test makes its own database, so none relies on another.
 */
#include <gtest/gtest.h>

#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using nlohmann::json;

// An empty catalogue database made from the schema.
struct EmptyCatalogue {
    // Declared before the queue, because the queue's path is built from it. Members are destroyed
    // in reverse order, so the queue goes before its directory does.
    zkxtest::TempDir dir;
    std::shared_ptr<ZKXDatabaseQueue> queue =
        ZKXDatabaseQueue::databaseQueueWithPath(dir / "catalogue.sqlite");
    // The body runs once the queue exists. A schema error is reported with the database's message
    // but does not stop the test.
    EmptyCatalogue() {
        const auto schema = zkxtest::readFile(zkxtest::sourceFile("data/catalogue/schema.sql"));
        queue->inDatabase(
            [&](ZKXDatabase& db) { EXPECT_TRUE(db.executeStatements(schema)) << db.lastErrorMessage(); });
    }
};

// Returns a fresh value on each call, so a test can alter its copy. The ids tie the parts
// together: station 1 uses cities 100 and 101 and genres 1 and 2, and the list names station 2
// before station 1. Madrid's null coordinates and FIP's empty frequency there are deliberate, as
// NULL and empty text must stay distinct. A test below changes the second station by its position,
// so keep the order.
json fullUpdateAnswer() {
    return {
        {"error_code", 0},
        {"is_full", true},
        {"timestamp", 100},
        {"countries",
         {{{"id", 1}, {"name", "France"}, {"country_code", "fr"}, {"show_in_list", true}, {"enabled", true}},
          {{"id", 2}, {"name", "Spain"}, {"country_code", "es"}, {"show_in_list", 1}, {"enabled", true}}}},
        {"states", {{{"id", 10}, {"name", "Île-de-France"}, {"country_id", 1}, {"enabled", true}}}},
        {"cities",
         {{{"id", 100},
           {"name", "Paris"},
           {"latitude", 48.85},
           {"longitude", 2.35},
           {"state_id", 10},
           {"country_id", 1},
           {"enabled", true}},
          {{"id", 101},
           {"name", "Madrid"},
           {"latitude", nullptr},
           {"longitude", nullptr},
           {"state_id", 0},
           {"country_id", 2},
           {"enabled", true}}}},
        {"genres",
         {{{"id", 1}, {"name", "Jazz"}, {"enabled", true}},
          {{"id", 2}, {"name", "News"}, {"enabled", true}}}},
        {"radios",
         {{{"id", 1},
           {"name", "FIP"},
           {"country_id", 1},
           {"n_ord", 1},
           {"image_url", "i1"},
           {"geolocation_codes", ""},
           {"enabled", true},
           {"genres", {1, 2}},
           {"cities", {{{"city_id", 100}, {"frequency", "105.1"}}, {{"city_id", 101}, {"frequency", ""}}}},
           {"streams",
            {{{"id", 11}, {"n_ord", 1}, {"quality", 128}, {"stream_url", "a"}},
             {{"id", 12}, {"n_ord", 2}, {"quality", 64}, {"stream_url", "b"}}}}},
          {{"id", 2},
           {"name", "RNE Clásica"},
           {"country_id", 2},
           {"n_ord", 2},
           {"image_url", "i2"},
           {"geolocation_codes", "es"},
           {"enabled", true},
           {"genres", {2}},
           {"cities", {{{"city_id", 101}, {"frequency", "88.2"}}}},
           {"streams", {{{"id", 21}, {"n_ord", 1}, {"quality", 128}, {"stream_url", "c"}}}}}}},
        {"global_ops", json::array()},
        {"radio_app_list", {{{"id", 5}, {"name", "Best"}, {"rank", 1}}}},
        {"radio_app_list_detail",
         {{{"radio_app_list_id", 5}, {"radio_id", 2}, {"rank", 1}},
          {{"radio_app_list_id", 5}, {"radio_id", 1}, {"rank", 2}}}}};
}

// Runs a query and turns each row into one line, its values joined by bars. The values follow the
// names of the columns and not the order in the SELECT, which matters when reading the expected
// lines.
std::vector<std::string> rows(ZKXDatabaseQueue& queue, const std::string& sql) {
    std::vector<std::string> lines;
    queue.inDatabase([&](ZKXDatabase& db) {
        auto result = db.executeQuery(sql);
        // A failed assertion returns from the lambda alone, so the caller then gets an empty list
        // along with the reported error.
        ASSERT_TRUE(result) << db.lastErrorMessage();
        while (result->next()) {
            std::string line;
            for (const auto& [name, value] : result->resultDictionary()) {
                if (!line.empty()) line += "|";
                // NULL is spelled out so that it differs from an empty text: Madrid's latitude
                // shows as NULL, an empty frequency as nothing between two bars.
                line += std::holds_alternative<ZKXDatabaseNull>(value)
                            ? "NULL"
                            : ZKXRowValue::text({{name, value}}, name).value_or("");
            }
            lines.push_back(line);
        }
    });
    return lines;
}

using Lines = std::vector<std::string>;

TEST(CatalogueUpdateWriter, WritesAFullAnswerThenChanges) {
    EmptyCatalogue catalogue;
    auto& queue = *catalogue.queue;
    // Capturing starts before the answer is parsed and written, so the text compared below covers
    // both steps.
    platformtest::CapturedLog log;
    ASSERT_TRUE(ZKXCatalogueUpdateWriter::writeAnswer(
        queue, ZKXCatalogueUpdate::fromAnswer(fullUpdateAnswer()), "fr_FR"));
    // The whole text is compared, which fixes the order of the steps as well as their wording:
    // deletions first, then countries, states, cities and genres, then stations, and global
    // changes after the stations.
    EXPECT_EQ(
        log.text(),
        "DataBaseUpdate - Parser -init\nDataBaseUpdate - Parser -finish\nDataBaseUpdate - init\n"
        "DataBaseUpdate - deletes\nDataBaseUpdate - insert countries\nDataBaseUpdate - insert states\n"
        "DataBaseUpdate - insert cities\nDataBaseUpdate - insert genres\nDataBaseUpdate - delete radios\n"
        "DataBaseUpdate - insert radios\nDataBaseUpdate - GlobalOps - Init\n"
        "DataBaseUpdate - GlobalOps - finish\nDataBaseUpdate - Finished\n");
    // Columns come back sorted by name.
    EXPECT_EQ(rows(queue, "SELECT * FROM country ORDER BY id"), (Lines{"fr|1|France|1|0", "es|2|Spain|1|0"}));
    // Read as country, id, latitude, longitude, name, state. Madrid keeps its state 0 as given.
    EXPECT_EQ(rows(queue, "SELECT * FROM city ORDER BY id"),
              (Lines{"1|100|48.85|2.35|Paris|10", "2|101|NULL|NULL|Madrid|0"}));
    // Each name is also stored without its diacritical marks.
    EXPECT_EQ(rows(queue, "SELECT id, name, folded_name FROM radio ORDER BY id"),
              (Lines{"FIP|1|FIP", "RNE Clasica|2|RNE Clásica"}));
    // Read as city, frequency, radio: "101||1" is station 1 in city 101 with an empty frequency.
    EXPECT_EQ(rows(queue, "SELECT radio, city, frequency FROM radios_cities ORDER BY radio, city"),
              (Lines{"100|105.1|1", "101||1", "101|88.2|2"}));
    // The n_ord of a stream is stored as its rank.
    EXPECT_EQ(rows(queue, "SELECT id, radio, rank, url FROM stream ORDER BY id"),
              (Lines{"11|1|1|a", "12|1|2|b", "21|2|1|c"}));
    EXPECT_EQ(rows(queue, "SELECT radio, rank FROM radio_list_detail ORDER BY rank"), (Lines{"2|1", "1|2"}));
    EXPECT_EQ(rows(queue, "SELECT key, value FROM settings ORDER BY key"),
              (Lines{"setting_key.current_locale|fr_FR", "setting_key.server_timestamp|100"}));

    // Changes: Spain and Madrid go, FIP loses a city, a genre and a stream and is
    // hidden by a global change, RNE goes with its links, the lists empty.
    const json changes = {
        {"error_code", 0},
        {"countries",
         {{{"id", 2}, {"name", "Spain"}, {"country_code", "es"}, {"show_in_list", 1}, {"enabled", false}},
          {{"id", 1}, {"name", "France!"}, {"country_code", "fr"}, {"show_in_list", 0}, {"enabled", true}}}},
        {"cities",
         {{{"id", 101},
           {"name", "Madrid"},
           {"latitude", 1},
           {"longitude", 1},
           {"state_id", 0},
           {"country_id", 2}}}},
        {"radios",
         {{{"id", 1},
           {"name", "FIP Paris"},
           {"country_id", 1},
           {"n_ord", 1},
           {"image_url", "i1"},
           {"geolocation_codes", ""},
           {"enabled", true},
           {"genres", {1}},
           {"cities", {{{"city_id", 100}, {"frequency", "105.1"}}}},
           {"streams", {{{"id", 13}, {"n_ord", 1}, {"quality", 128}, {"stream_url", "d"}}}}},
          {{"id", 2},
           {"name", "RNE"},
           {"country_id", 2},
           {"n_ord", 2},
           {"image_url", "i2"},
           {"geolocation_codes", "es"},
           {"enabled", false}}}},
        {"global_ops", {{{"id", 1}, {"n_ord", 9}, {"hidden", true}}}}};
    // This answer has no is_full, so rows it does not name stay, such as Paris. Madrid's entry has
    // no enabled key, which makes it a deletion just like Spain's explicit false.
    ASSERT_TRUE(
        ZKXCatalogueUpdateWriter::writeAnswer(queue, ZKXCatalogueUpdate::fromAnswer(changes), "es_ES"));
    EXPECT_EQ(rows(queue, "SELECT id, name, show_in_list FROM country"), (Lines{"1|France!|0"}));
    EXPECT_EQ(rows(queue, "SELECT id FROM city"), (Lines{"100"}));
    // Read as hidden, id, name, ord. The station's own entry says n_ord 1, but the global change
    // says 9 and wins because it is applied after the stations.
    EXPECT_EQ(rows(queue, "SELECT id, name, ord, hidden FROM radio"), (Lines{"1|1|FIP Paris|9"}));
    // A station's links are replaced as a set: the new entry for station 1 names city 100 alone,
    // so its link to 101 goes. Station 2's link goes with the station.
    EXPECT_EQ(rows(queue, "SELECT radio, city FROM radios_cities"), (Lines{"100|1"}));
    EXPECT_EQ(rows(queue, "SELECT radio, genre FROM radios_genres"), (Lines{"1|1"}));
    // Streams 11 and 12 are replaced by 13, and 21 disappears with station 2.
    EXPECT_EQ(rows(queue, "SELECT id FROM stream"), (Lines{"13"}));
    // The changes carry no radio_app_list at all, and the lists are emptied even though this is
    // not a full answer.
    EXPECT_TRUE(rows(queue, "SELECT * FROM radio_list").empty());
    // No timestamp in the answer: the stored one stays.
    EXPECT_EQ(rows(queue, "SELECT key, value FROM settings ORDER BY key"),
              (Lines{"setting_key.current_locale|es_ES", "setting_key.server_timestamp|100"}));
    // The name index follows the stations.
    EXPECT_EQ(rows(queue, "SELECT rowid, name FROM radio_name_search"), (Lines{"FIP Paris|1"}));
    // In one segment, whatever the number of writes.
    EXPECT_EQ(rows(queue, "SELECT count(DISTINCT segid) AS segments FROM radio_name_search_idx"),
              (Lines{"1"}));
}

TEST(CatalogueUpdateWriter, AFailedStatementRollsBackOnlyItsTransaction) {
    EmptyCatalogue catalogue;
    auto& queue = *catalogue.queue;
    // Prepares two failures: without the genre table the reference data cannot be written, and the
    // trigger makes an update to a negative ord fail while other updates pass.
    queue.inDatabase([](ZKXDatabase& db) {
        ASSERT_TRUE(db.executeStatements(
            "DROP TABLE genre;"
            "CREATE TRIGGER no_negative_ord BEFORE UPDATE OF ord ON radio WHEN NEW.ord < 0 "
            "BEGIN SELECT RAISE(ABORT, 'negative ord'); END;"));
    });
    platformtest::CapturedLog log;
    // Parsed once and handed to the separate writing steps below, which shows that a failed step
    // leaves it usable for the next.
    const auto update = ZKXCatalogueUpdate::fromAnswer(fullUpdateAnswer());
    EXPECT_FALSE(ZKXCatalogueUpdateWriter::writeReferenceData(queue, update));
    EXPECT_TRUE(rows(queue, "SELECT * FROM country").empty());  // cleared genre table missing: nothing stays
    // Stations have a transaction of their own and go in although the countries and genres they
    // refer to were not written.
    EXPECT_TRUE(ZKXCatalogueUpdateWriter::writeStations(queue, update));
    EXPECT_EQ(rows(queue, "SELECT count(*) AS n FROM radio"), (Lines{"2"}));

    // Leaves out hidden, which the record reads as 0, so these changes alter just the order.
    auto op = [](std::int64_t radio, std::int64_t ord) {
        return DBGlobalOps::globalOpsFromUpdateService({{"id", radio}, {"n_ord", ord}});
    };
    // Each inner list is a transaction. In the first, station 1 would get 50, but the -1 for
    // station 2 fails and takes the 50 back, so station 1 keeps 1. The second still runs and gives
    // station 2 its 60. One failed batch is enough for the result to be false.
    EXPECT_FALSE(ZKXCatalogueUpdateWriter::writeGlobalOps(queue, {{op(1, 50), op(2, -1)}, {op(2, 60)}}));
    EXPECT_EQ(rows(queue, "SELECT id, ord FROM radio ORDER BY id"), (Lines{"1|1", "2|60"}));

    // The lists can still be written after the earlier failures, as they too do not depend on
    // those steps.
    EXPECT_TRUE(ZKXCatalogueUpdateWriter::writeRadioLists(queue, update, "en_GB"));
    EXPECT_EQ(rows(queue, "SELECT count(*) AS n FROM radio_list_detail"), (Lines{"2"}));
}

TEST(CatalogueUpdateWriter, AWholeCatalogueGetsItsIndexesAndTriggersBackAndAFailureKeepsTheOldOne) {
    // A whole catalogue's stations are written with their indexes made after the rows; the same
    // stations as a change are written row by row into the indexes.
    const std::string stationRows[] = {
        "SELECT * FROM radio ORDER BY id",
        "SELECT * FROM radios_cities ORDER BY radio, city",
        "SELECT * FROM radios_genres ORDER BY radio, genre",
        "SELECT * FROM stream ORDER BY id",
        "SELECT rowid, name FROM radio_name_search ORDER BY rowid",
    };
    // The SQL text is compared too, so an index or trigger made again must have exactly its former
    // definition. Page numbers are not selected, since they may change when an index is rebuilt.
    const std::string schema = "SELECT type, name, sql FROM sqlite_master ORDER BY name";
    EmptyCatalogue whole, changed;
    // Taken before the first write, as the state that the write must restore.
    const auto madeSchema = rows(*whole.queue, schema);
    json change = fullUpdateAnswer();
    // The stations are identical in both answers; this flag alone selects the row-by-row way of
    // writing.
    change["is_full"] = false;
    ASSERT_TRUE(ZKXCatalogueUpdateWriter::writeStations(*whole.queue,
                                                        ZKXCatalogueUpdate::fromAnswer(fullUpdateAnswer())));
    ASSERT_TRUE(
        ZKXCatalogueUpdateWriter::writeStations(*changed.queue, ZKXCatalogueUpdate::fromAnswer(change)));
    EXPECT_EQ(rows(*whole.queue, schema), madeSchema);
    // Each query has an ORDER BY, so the two ways may insert in different orders and still compare
    // equal.
    for (const auto& sql : stationRows) EXPECT_EQ(rows(*whole.queue, sql), rows(*changed.queue, sql)) << sql;
    // SQLite answers with the single row "ok" when, among other things, the indexes agree with
    // their tables.
    EXPECT_EQ(rows(*whole.queue, "PRAGMA integrity_check"), (Lines{"ok"}));

    // A failure once the indexes are gone (here, making one of them again) leaves the stations,
    // their indexes and triggers as they were.
    whole.queue->inDatabase([](ZKXDatabase& db) {
        // This index can be made now because the two stations are in countries 1 and 2. From here
        // on it is one of the indexes that a whole write drops and makes again.
        ASSERT_TRUE(db.executeStatements("CREATE UNIQUE INDEX one_station_a_country ON radio(country);"));
    });
    // Taken after the extra index was added, so the comparison at the end also requires that index
    // to be back.
    const auto schemaBefore = rows(*whole.queue, schema);
    std::vector<Lines> before;
    for (const auto& sql : stationRows) before.push_back(rows(*whole.queue, sql));
    json moved = fullUpdateAnswer();
    // Moves the second station from country 2 to country 1. Both stations now share a country, so
    // the rows go in while the index is absent and making it again fails.
    moved["radios"][1]["country_id"] = 1;
    std::string failure;
    EXPECT_FALSE(ZKXCatalogueUpdateWriter::writeStations(*whole.queue, ZKXCatalogueUpdate::fromAnswer(moved),
                                                         &failure));
    // The message names the column of the added index, which shows that the write failed at the
    // intended place and not earlier.
    EXPECT_EQ(failure, "UNIQUE constraint failed: radio.country");
    EXPECT_EQ(rows(*whole.queue, schema), schemaBefore);
    // The second station must be in country 2 again, and the links, streams and name index must
    // match what was read before the attempt.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(rows(*whole.queue, stationRows[i]), before[i]);
}

}  // namespace
