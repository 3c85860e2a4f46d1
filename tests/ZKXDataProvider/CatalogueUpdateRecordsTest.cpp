/*
 * Feeds JSON entries of a catalogue answer to the record factories and compares the database
 * arguments of each record, in order, with expected ones. Entries that break a rule must give no
 * record. The later tests go up a level: a whole answer is split into entries to insert and
 * entries to delete, from memory and from a file alike, and the file reader is tried on odd,
 * broken and oddly nested text. The conversion tests run through the table-driven helper below,
 * except for stations, whose nested links are checked one at a time.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;
// Typed as the variant, so it can stand in an argument list beside the results of the two helpers
// below.
const ZKXDatabaseValue kNull = ZKXDatabaseNull{};
// Fixes the integer alternative of the variant. Variants compare the held type before the value,
// so i(3) and 3.0 are different arguments.
ZKXDatabaseValue i(std::int64_t v) {
    return v;
}
// Builds the string first, so that the variant holds text and not a pointer.
ZKXDatabaseValue t(const char* v) {
    return std::string(v);
}

// `entry` with `changes` applied, or without `key`.
json with(json entry, const json& changes) {
    // A null in the changes is stored as a null and does not remove the key, so this tests
    // "present but null". The entry is a copy, which leaves the caller's base entry as it was for
    // the next case.
    entry.update(changes);
    return entry;
}
json without(json entry, const char* key) {
    entry.erase(key);
    return entry;
}

using Cases = std::vector<std::pair<json, std::optional<ZKXDatabaseArguments>>>;

// Each case: an entry and the arguments its record gives, or none when the
// entry is left out.
template <class Make, class Args>
void check(const char* kind, Make make, Args args, const Cases& cases) {
    // The trace prints the entry itself on a failure, since the cases have no names.
    for (const auto& [entry, expected] : cases) {
        SCOPED_TRACE(std::string(kind) + " " + entry.dump());
        auto record = make(entry);
        // A failed assertion leaves this function, not the test: the rest of this table is
        // skipped, while later tables of the same test still run.
        ASSERT_EQ(record != nullptr, expected.has_value());
        if (record) {
            // Reading the expected value is allowed here because the assertion above has shown
            // that both sides are present.
            EXPECT_EQ(args(*record), *expected);
        }
    }
}

TEST(CatalogueUpdateRecords, CountriesStatesCitiesGenres) {
    const json country = {
        {"id", 7}, {"name", "Spain"}, {"country_code", "es"}, {"show_in_list", true}, {"use_states", 1}};
    // Arguments come as id, name, country_code, use_states, show_in_list. The two flags treat null
    // differently: use_states falls back to 0, while show_in_list stays NULL, and leaving its key
    // out refuses the entry. An id may be digits in a text, so "7" gives 7, but a fraction, a
    // sign, a trailing letter or a number beyond 64 bits refuses it.
    check(
        "country", DBCountry::countryFromUpdateService,
        [](const DBCountry& r) { return r.argsToInsertToDatabase(); },
        Cases{{country, ZKXDatabaseArguments{i(7), t("Spain"), t("es"), i(1), i(1)}},
              {with(country, json{{"id", "7"}, {"show_in_list", 0}, {"use_states", nullptr}}),
               ZKXDatabaseArguments{i(7), t("Spain"), t("es"), i(0), i(0)}},
              {with(country, json{{"name", nullptr}, {"show_in_list", nullptr}}),
               ZKXDatabaseArguments{i(7), kNull, t("es"), i(1), kNull}},
              {with(country, json{{"use_states", false}}),
               ZKXDatabaseArguments{i(7), t("Spain"), t("es"), i(0), i(1)}},
              {without(country, "show_in_list"), std::nullopt},
              {without(country, "country_code"), std::nullopt},
              {with(country, json{{"id", 7.5}}), std::nullopt},
              {with(country, json{{"id", "7a"}}), std::nullopt},
              {with(country, json{{"id", "-7"}}), std::nullopt},
              {with(country, json{{"id", "99999999999999999999"}}), std::nullopt},
              {with(country, json{{"id", nullptr}}), std::nullopt},
              {with(country, json{{"name", 12}}), std::nullopt},
              {with(country, json{{"use_states", "yes"}}), std::nullopt},
              {json::array(), std::nullopt}});

    // For country_id, null and missing are not the same: null is stored as NULL, a missing key
    // refuses the state.
    const json state = {{"id", 201}, {"name", "California"}, {"country_id", 2}};
    check(
        "state", DBState::stateFromUpdateService, [](const DBState& r) { return r.argsToInsertToDatabase(); },
        Cases{{state, ZKXDatabaseArguments{i(201), t("California"), i(2)}},
              {with(state, json{{"country_id", nullptr}}),
               ZKXDatabaseArguments{i(201), t("California"), kNull}},
              {without(state, "country_id"), std::nullopt}});

    const json city = {{"id", 5},         {"name", "Madrid"}, {"latitude", 40.4},
                       {"longitude", -3}, {"state_id", 0},    {"country_id", 5}};
    // Coordinates are floating point even when the JSON number is whole, so -3 must come out as
    // -3.0. Text is not converted here, unlike for ids: "40.4" refuses the city. A state_id of 0
    // is an ordinary value and is kept.
    check(
        "city", DBCity::cityFromUpdateService, [](const DBCity& r) { return r.argsToInsertToDatabase(); },
        Cases{{city, ZKXDatabaseArguments{i(5), t("Madrid"), 40.4, -3.0, i(0), i(5)}},
              {with(city, json{{"latitude", nullptr}, {"longitude", nullptr}}),
               ZKXDatabaseArguments{i(5), t("Madrid"), kNull, kNull, i(0), i(5)}},
              {with(city, json{{"latitude", "40.4"}}), std::nullopt},
              {without(city, "state_id"), std::nullopt}});

    check(
        "genre", DBGenre::genreFromUpdateService, [](const DBGenre& r) { return r.argsToInsertToDatabase(); },
        Cases{{json{{"id", 3}, {"name", "Jazz"}}, ZKXDatabaseArguments{i(3), t("Jazz")}},
              {json{{"id", 3}}, std::nullopt}});
}

TEST(CatalogueUpdateRecords, StationsWithTheirLinks) {
    // Mixes the accepted spellings: an id as text, flags as number, boolean and 2.0, and a null
    // image. The nested lists hold good and bad elements together, to show that a bad element is
    // dropped without losing the station.
    const json radio = {{"id", "12"},
                        {"name", "FIP"},
                        {"country_id", 3},
                        {"n_ord", 2},
                        {"image_url", nullptr},
                        {"geolocation_codes", "fr,be"},
                        {"hidden", 0},
                        {"has_metadata", true},
                        {"ignore_metadata", 2.0},
                        {"cities",
                         {{{"city_id", 301}, {"frequency", "105.1"}},
                          {{"city_id", 302}},  // no frequency: left out
                          {{"city_id", 0}, {"frequency", nullptr}}}},
                        {"genres", {4, "12", 1.5, nullptr, "x"}},  // only identifiers are genres
                        {"streams",
                         {{{"id", 2}, {"n_ord", 2}, {"quality", 64}, {"stream_url", "c2NyYW1ibGVk"}},
                          {{"id", 1}, {"n_ord", 1}, {"quality", 128}}}}};  // no address: left out
    auto record = DBRadio::radioFromUpdateService(radio);
    ASSERT_TRUE(record);
    // The order is id, n_ord, country_id, name, image_url, hidden, has_metadata, ignore_metadata,
    // geolocation_codes. Flags are reduced to 0 or 1, so the 2.0 becomes 1.
    EXPECT_EQ(record->argsToInsertToDatabase(),
              (ZKXDatabaseArguments{i(12), i(2), i(3), t("FIP"), kNull, i(0), i(1), i(1), t("fr,be")}));
    // Asserted, because the lines below index into the list. Of three cities, the one without a
    // frequency key goes; the one whose frequency is null stays and stores NULL.
    ASSERT_EQ(record->dbcities.size(), 2u);
    EXPECT_EQ(record->dbcities[0]->argsToInsertToDatabaseWithRadioId(12),
              (ZKXDatabaseArguments{i(12), i(301), t("105.1")}));
    EXPECT_EQ(record->dbcities[1]->argsToInsertToDatabaseWithRadioId(12),
              (ZKXDatabaseArguments{i(12), i(0), kNull}));
    // From 4, "12", 1.5, null and "x" the first two remain, so index 1 is the genre 12, which here
    // happens to equal the station's id.
    ASSERT_EQ(record->dbgenres.size(), 2u);
    EXPECT_EQ(record->dbgenres[1]->argsToInsertToDatabaseWithRadioId(12),
              (ZKXDatabaseArguments{i(12), i(12)}));
    ASSERT_EQ(record->dbstreams.size(), 1u);
    // The station's id is the second argument here, where the city and genre links put it first.
    // The address text is passed on exactly as received.
    EXPECT_EQ(record->dbstreams[0]->argsToInsertToDatabaseWithRadioId(12),
              (ZKXDatabaseArguments{i(2), i(12), i(64), t("c2NyYW1ibGVk"), i(2)}));

    // These keys must be present even where null is allowed: image_url is null in the base entry,
    // which is accepted, yet removing the key refuses the station.
    for (const char* required : {"id", "name", "country_id", "n_ord", "image_url", "geolocation_codes"}) {
        auto entry = radio;
        entry.erase(required);
        EXPECT_FALSE(DBRadio::radioFromUpdateService(entry)) << required;
    }
    // A nested list that is not a list refuses the whole station, whereas a bad element inside a
    // proper list costs just that element.
    EXPECT_FALSE(DBRadio::radioFromUpdateService(with(radio, json{{"streams", "none"}})));
    EXPECT_FALSE(DBRadio::radioFromUpdateService(with(radio, json{{"n_ord", 1.5}})));
    auto bare = radio;
    // The keys a station can do without: missing lists become empty ones and a missing hidden flag
    // reads as false.
    for (const char* key : {"cities", "genres", "streams", "hidden", "has_metadata", "ignore_metadata"})
        bare.erase(key);
    auto plain = DBRadio::radioFromUpdateService(bare);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->dbcities.empty() && plain->dbgenres.empty() && plain->dbstreams.empty());
    EXPECT_FALSE(plain->hidden());
}

TEST(CatalogueUpdateRecords, GlobalChangesAndRadioLists) {
    // The id comes last, after hidden and n_ord. A missing or null hidden gives 0, while n_ord
    // must be present and keeps its null.
    check(
        "global op", DBGlobalOps::globalOpsFromUpdateService,
        [](const DBGlobalOps& r) { return r.argsToInsertToDatabase(); },
        Cases{{json{{"id", 4}, {"n_ord", 9}, {"hidden", true}}, ZKXDatabaseArguments{i(1), i(9), i(4)}},
              {json{{"id", 4}, {"n_ord", 9}}, ZKXDatabaseArguments{i(0), i(9), i(4)}},
              {json{{"id", 4}, {"n_ord", nullptr}, {"hidden", nullptr}},
               ZKXDatabaseArguments{i(0), kNull, i(4)}},
              {json{{"id", 4}}, std::nullopt}});
    check(
        "list", DBRadioAppList::radioAppListFromUpdateService,
        [](const DBRadioAppList& r) { return r.argsToInsertToDatabase(); },
        Cases{{json{{"id", 1}, {"name", "Best"}, {"rank", 3}}, ZKXDatabaseArguments{i(1), t("Best"), i(3)}},
              {json{{"id", 1}, {"name", "Best"}}, std::nullopt}});
    // Both ids identify the membership, so a null radio_id refuses it, unlike the null country_id
    // of a state.
    check(
        "member", DBRadioAppListDetail::radioAppListDetailFromUpdateService,
        [](const DBRadioAppListDetail& r) { return r.argsToInsertToDatabase(); },
        Cases{{json{{"radio_app_list_id", 1}, {"radio_id", 4}, {"rank", 2}},
               ZKXDatabaseArguments{i(1), i(4), i(2)}},
              {json{{"radio_app_list_id", 1}, {"radio_id", nullptr}, {"rank", 2}}, std::nullopt}});
}

TEST(CatalogueUpdateRecords, AnswerSplitsEntriesByEnabled) {
    // Country 1 is an insertion. Countries 2 and 3 are deletions, since a missing enabled counts
    // as false. Country 4 breaks the record's own rules and is counted in neither. The text in
    // place of the genre list must read as an empty list, not spoil the answer.
    const json answer = {
        {"error_code", 0},
        {"is_full", 1},
        {"timestamp", 1717200000},
        {"countries",
         {{{"id", 1}, {"name", "A"}, {"country_code", "aa"}, {"show_in_list", true}, {"enabled", true}},
          {{"id", 2}, {"name", "B"}, {"country_code", "bb"}, {"show_in_list", true}, {"enabled", false}},
          {{"id", 3}, {"name", "C"}, {"country_code", "cc"}, {"show_in_list", true}},
          {{"id", 4}, {"name", "D"}, {"country_code", "dd"}, {"enabled", true}}}},  // no show_in_list
        {"genres", "not a list"}};
    EXPECT_TRUE(ZKXCatalogueUpdate::isSuccess(answer));
    // The answer held whole, and read from a file as a stream.
    zkxtest::TempDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is opened for reading.
    std::ofstream(dir.path() / "answer.json") << answer.dump();
    auto inFile = ZKXCatalogueAnswer::inFile(dir.path() / "answer.json");
    ASSERT_TRUE(inFile);
    EXPECT_TRUE(ZKXCatalogueUpdate::isSuccess(*inFile));
    // Both sources must give the same result, so one set of expectations serves them.
    for (const auto& update :
         {ZKXCatalogueUpdate::fromAnswer(answer), ZKXCatalogueUpdate::fromAnswer(*inFile)}) {
        EXPECT_TRUE(update.isFull);
        // The timestamp is kept as text, so the number 1717200000 becomes its digits.
        EXPECT_EQ(update.timestamp, "1717200000");
        EXPECT_EQ(update.countries.inserted, 1u);
        EXPECT_EQ(update.countries.deleted, 2u);
        std::vector<std::pair<std::int64_t, bool>> countries;
        // The callback returns true to go on, and the walk returns true when it was not stopped.
        // Deletions arrive in the same walk as insertions, in the answer's order, told apart by
        // the flag.
        EXPECT_TRUE(
            update.forEach<DBCountry>([&countries](const std::shared_ptr<DBCountry>& country, bool enabled) {
                countries.emplace_back(country->countryID.value_or(0), enabled);
                return true;
            }));
        EXPECT_EQ(countries, (std::vector<std::pair<std::int64_t, bool>>{{1, true}, {2, false}, {3, false}}));
        EXPECT_EQ(update.genres.inserted, 0u);
    }
    EXPECT_EQ(ZKXCatalogueUpdate::fromAnswer({{"error_code", 0}, {"timestamp", "abc"}}).timestamp, "abc");
    EXPECT_EQ(ZKXCatalogueUpdate::fromAnswer({{"error_code", 0}, {"timestamp", nullptr}}).timestamp,
              std::nullopt);

    // Success needs the number 0: a text "0", a null, a missing code and an answer that is no
    // object all count as failure.
    for (const json& failed : {json{{"error_code", 1}}, json{{"error_code", "0"}},
                               json{{"error_code", nullptr}}, json::object(), json::array()}) {
        EXPECT_FALSE(ZKXCatalogueUpdate::isSuccess(failed)) << failed.dump();
    }
}

}  // namespace

namespace {

// Each case: a file's text, and what it reads as: the lists walked (their entries' dumps, by
// name), the scalars, or none when it is refused.
TEST(CatalogueAnswerFile, IsCheckedWholeThenWalkedAListAtATime) {
    zkxtest::TempDir dir;
    const auto file = dir.path() / "answer.json";
    // Forty arrays inside the object make 41 levels, which must be refused; the first case below
    // nests five and must pass.
    const auto deep = std::string(40, '[') + std::string(40, ']');
    struct Case {
        const char* name;
        std::string text;
        std::optional<json> lists;  // key -> entries
        json scalars = json::object();
    };
    // With repeated names the last one decides, even when it is of another kind: "a" ends as an
    // object, so its walk is empty, and "c" ends as the list [4]. A top-level array is valid JSON
    // and is accepted, but it has no lists to walk.
    const Case cases[] = {
        {"lists and scalars", R"({"error_code": 0, "a": [1, {"x": [2, {"y": null}]}, "s"], "t": 1.5})",
         json{{"a", {1, {{"x", {2, {{"y", nullptr}}}}}, "s"}}}, json{{"error_code", 0}, {"t", 1.5}}},
        {"the later member of a name counts",
         R"({"a": [1], "b": [2], "a": {"z": 1}, "b": [3], "c": 1, "c": [4]})",
         json{{"a", json::array()}, {"b", {3}}, {"c", {4}}}},
        {"escaped brackets in texts", R"({"a": ["]\"[", {"k]": "{"}]})",
         json{{"a", {"]\"[", {{"k]", "{"}}}}}},

        {"not an object", "[1, 2]", json{{"a", json::array()}}},
        {"nested too deep", R"({"a": )" + deep + "}", std::nullopt},
        {"not JSON", R"({"a": [1, 2)", std::nullopt},
        {"two documents", R"({"a": [1]} {})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating matters because the cases share one path: a shorter text would otherwise keep
        // the tail of the previous one.
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string why;
        const auto answer = ZKXCatalogueAnswer::inFile(file, &why);
        ASSERT_EQ(answer.has_value(), c.lists.has_value()) << why;
        if (!answer) {
            // A refusal must come with a reason in the caller's string.
            EXPECT_FALSE(why.empty());
            continue;
        }
        for (const auto& [key, entries] : c.lists->items()) {
            json walked = json::array();
            // The walk also returns true for a name that is absent or not a list; it simply visits
            // nothing.
            EXPECT_TRUE(answer->forEach(key.c_str(), [&walked](const json& entry) {
                walked.push_back(entry);
                return true;
            }));
            EXPECT_EQ(walked, entries) << key;
        }
        for (const auto& [key, value] : c.scalars.items())
            EXPECT_EQ(answer->scalar(key.c_str()), value) << key;
        // Holds in each accepted case, whether "a" is a list, an object or absent.
        EXPECT_TRUE(answer->scalar("a").is_null()) << "a list is no scalar";
    }

    // A walk ends when its entry answers false.
    std::ofstream(file, std::ios::trunc) << R"({"a": [1, 2, 3]})";
    int seen = 0;
    // The first entry makes seen 1 and goes on, the second makes it 2 and answers false, and the
    // third is not visited. The walk then returns false, which is how a caller tells a stopped
    // walk from a finished one.
    EXPECT_FALSE(ZKXCatalogueAnswer::inFile(file)->forEach("a", [&seen](const json&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(ZKXCatalogueAnswer::inFile(dir.path() / "missing.json"));
}

}  // namespace
