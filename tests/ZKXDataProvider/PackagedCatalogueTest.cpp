/*
 * Inspects the catalogue database in the build's resource folder with plain SQL, without going
 * through the catalogue wrapper. It checks the schema and shipped settings, then the variety of
 * stations, countries and cities, and finally that stored stream addresses are scrambled yet
 * readable with the deployment key. The small helpers open the packaged file by path for each
 * query. Several checks count the rows that break a rule and expect zero.
 */
#include <gtest/gtest.h>

#include <set>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/entities/ENTStream.h"
#include "tests/support/DatabaseTestSupport.h"

namespace {

using zkxtest::query;

std::filesystem::path packaged() {
    return zkxtest::buildResources() / "KestarOSX.sqlite";
}

// SQLite lists its schema objects in sqlite_master; type is "table" or "view" there. Virtual
// tables are listed as tables.
std::set<std::string> namesOf(const std::string& type) {
    std::set<std::string> names;
    for (const auto& row : query(packaged(), "SELECT name FROM sqlite_master WHERE type = ?", {type})) {
        names.insert(*ZKXRowValue::text(row, "name"));
    }
    return names;
}

// The statement must name its result n. A missing row or column gives -1, which fails both the
// comparisons with zero and the lower bounds below.
std::int64_t count(const std::string& sql) {
    auto rows = query(packaged(), sql);
    return rows.empty() ? -1 : ZKXRowValue::integer(rows[0], "n").value_or(-1);
}

TEST(PackagedCatalogue, HoldsEveryTableViewAndSetting) {
    const auto tables = namesOf("table");
    for (const char* table : {"country",
                              "state",
                              "city",
                              "genre",
                              "radio",
                              "radios_cities",
                              "radios_genres",
                              "stream",
                              "radio_list",
                              "radio_list_detail",
                              "v_radio",
                              "user_selected_entities",
                              "podcasts",
                              "tops",
                              "records",
                              "last_open_urls",
                              "operations",
                              "app_usage_events",
                              "app_playback_events",
                              "app_song_events",
                              "app_podcast_events",
                              "settings"}) {
        // Looks for required names only, because further tables are expected: a full-text table,
        // for one, brings its own helper tables. The views below must match exactly.
        EXPECT_TRUE(tables.count(table)) << table;
    }
    auto fullText = query(packaged(), "SELECT sql FROM sqlite_master WHERE name = 'v_radio'");
    ASSERT_EQ(fullText.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ZKXRowValue::text(fullText[0], "sql")
                  .value_or("")
                  .rfind("CREATE VIRTUAL TABLE v_radio USING fts4(", 0),
              0u);
    const auto views = namesOf("view");
    EXPECT_EQ(views, (std::set<std::string>{"user_selected_radios", "user_selected_podcasts",
                                            "user_selected_tops"}));

    const auto settings = query(packaged(), "SELECT key, value FROM settings ORDER BY key");
    std::map<std::string, std::string> values;
    for (const auto& row : settings)
        values[*ZKXRowValue::text(row, "key")] = ZKXRowValue::text(row, "value").value_or("");
    // Indexing a missing key inserts an empty text, so the comparison fails with a readable
    // message.
    EXPECT_EQ(values["setting_key.database_version"], "1");
    EXPECT_EQ(values["setting_key.server_timestamp"], "1717200000");
    EXPECT_EQ(values["setting_key.current_locale"], "en_GB");
    EXPECT_GT(std::stoi(values["setting_key.network_requests.dispatch_events.time_interval"]), 0);
    // Write-ahead logging is recorded in the database file and needs companion files beside it.
    // The rollback mode "delete" lets the catalogue ship as a single file.
    EXPECT_EQ(query(packaged(), "PRAGMA journal_mode")[0].at("journal_mode"),
              ZKXDatabaseValue(std::string("delete")));
    // The user tables ship empty.
    EXPECT_EQ(
        count("SELECT (SELECT count(*) FROM user_selected_entities) + (SELECT count(*) FROM operations) + "
              "(SELECT count(*) FROM app_playback_events) AS n"),
        0);
}

TEST(PackagedCatalogue, IsASmallRealCatalogue) {
    const auto stations = count("SELECT count(*) AS n FROM radio");
    EXPECT_GE(stations, 50);
    EXPECT_LE(stations, 100);
    // One country browsed by states, one not listed (with a station), one without stations.
    EXPECT_EQ(count("SELECT count(*) AS n FROM country c WHERE use_states = 1 AND EXISTS "
                    "(SELECT 1 FROM state s WHERE s.country = c.id)"),
              1);
    EXPECT_EQ(count("SELECT count(*) AS n FROM country c WHERE show_in_list = 0 AND EXISTS "
                    "(SELECT 1 FROM radio r WHERE r.country = c.id)"),
              1);
    EXPECT_GE(count("SELECT count(*) AS n FROM country c WHERE NOT EXISTS (SELECT 1 FROM radio r WHERE "
                    "r.country = c.id)"),
              1);
    EXPECT_GE(count("SELECT count(*) AS n FROM city WHERE latitude IS NULL"), 1);
    EXPECT_GE(count("SELECT count(*) AS n FROM city WHERE latitude IS NOT NULL"), 20);
    EXPECT_GE(count("SELECT count(*) AS n FROM radio WHERE hidden = 1"), 1);
    EXPECT_GE(count("SELECT count(*) AS n FROM radio_list"), 2);
    // Every station has one to three streams; the names' index and the full-text table hold every station.
    EXPECT_EQ(
        count("SELECT count(*) AS n FROM radio r WHERE (SELECT count(*) FROM stream s WHERE s.radio = r.id) "
              "NOT BETWEEN 1 AND 3"),
        0);
    // Comparing with the station count catches an index that was not rebuilt after stations were
    // added or removed.
    EXPECT_EQ(count("SELECT count(*) AS n FROM radio_name_search"), stations);
    EXPECT_EQ(count("SELECT count(*) AS n FROM v_radio"), stations);
    EXPECT_EQ(count("SELECT count(*) AS n FROM radio WHERE search_terms IS NULL OR search_terms = ''"), 0);
}

TEST(PackagedCatalogue, StreamAddressesAreStoredScrambled) {
    zkxtest::CatalogueHome home;  // the deployment settings with the key
    std::set<std::string> addresses;
    for (const auto& station : query(packaged(), "SELECT id FROM radio")) {
        const auto radio = *ZKXRowValue::integer(station, "id");
        // The stream rows come straight from the packaged file, but the entity reader unscrambles
        // them, for which it needs the radio identifier as well.
        auto streams = ENTStream::createStreamsFromDB(
            query(packaged(), "SELECT id, url, quality, rank FROM stream WHERE radio = ? ORDER BY rank",
                  {radio}),
            radio);
        std::int64_t rank = 0;
        for (const auto& stream : streams) {
            // Rows arrive sorted by rank, so counting along demands 1, 2, 3 without gaps: ranks 1
            // and 3 would fail at the second stream, as would 1 and 1.
            EXPECT_EQ(stream->rank, ++rank);
            const auto& url = stream->streamURL.value_or("");
            // A wrong key or identifier would give garbage or empty text, so a web scheme at the
            // front shows that unscrambling worked.
            EXPECT_TRUE(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)
                << radio << ": " << url;
            addresses.insert(url);
        }
    }
    // A scheme alone could front a wrong address, so one known address is looked up in full.
    EXPECT_TRUE(addresses.count("http://stream.live.vc.bbcmedia.co.uk/bbc_world_service"));
    // Reads the raw column, with no unscrambling. LIKE ignores the case of ASCII letters, so
    // "HTTP" would be found too.
    EXPECT_EQ(count("SELECT count(*) AS n FROM stream WHERE url LIKE 'http%'"), 0);
}

}  // namespace
