#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSearchStatements.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using zkxtest::CatalogueHome;

std::vector<std::int64_t> idsOf(const std::vector<std::shared_ptr<ENTRadio>>& radios) {
    std::vector<std::int64_t> ids;
    for (const auto& radio : radios) ids.push_back(radio->objectID().value_or(0));
    return ids;
}

TEST(LocalSearch, FindsNamesHoldingTheFoldedText) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    struct Case {
        const char* text;
        std::vector<std::int64_t> ids;  // by ord
    };
    // The seed names: 26 "Café del Mar Ibiza", 27 "Radio Cafe Lounge", 28 "CAFE 24 FM", 29 "Le Café Crème",
    // 30 "Cafeína Rock", 31 "Internet Cafe Radio" (hidden), 32 "Jazz & Blues 100% Live",
    // 33 "Rock 'n' Roll Diner", 35 "Zürisee Welle", 40 "Lyon Électro".
    const Case cases[] = {
        {"Café", {26, 27, 28, 29, 30}},       // the text and the names without accents; hidden 31 left out
        {"  Cafe'  ", {26, 27, 28, 29, 30}},  // apostrophe to blank, then trimmed
        {"\tcafe\n", {26, 27, 28, 29, 30}},   // case of ASCII letters ignored, line breaks trimmed
        {"CAFÉ 24", {28}},                    // short of the trigram index's candidate limit
        {"Crème", {29}},
        {"creme", {29}},
        {"Café Crème", {29}},
        {"le caf", {29}},
        {"électro", {40}},     // a capital with an accent is folded to its plain capital
        {"100%", {32}},        // "%" matches itself
        {"100_", {}},          // "_" matches itself
        {"Rock 'n'", {}},      // the apostrophes became blanks
        {"ck", {30, 33, 53}},  // shorter than a trigram: read in ord order
        {"Zü", {35}},          // the same, folded on both sides
        {"Zürisee", {35}},
        {"Zur", {35}},
        {"nothing like this", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto found = ZKXDataProvider::SQLSearchByTerms(c.text);
        auto ids = idsOf(found);
        std::vector<std::int64_t> expected = c.ids;
        // Compare as sets ordered by ord.
        std::vector<std::pair<std::int64_t, std::int64_t>> byOrd;
        for (const auto& radio : found)
            byOrd.emplace_back(radio->ord().value_or(0), radio->objectID().value_or(0));
        EXPECT_TRUE(std::is_sorted(byOrd.begin(), byOrd.end()));
        std::sort(ids.begin(), ids.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
    }
}

TEST(LocalSearch, AnswersAtMostFiftyVisibleStationsByOrd) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto found = ZKXDataProvider::SQLSearchByTerms(" ");
    EXPECT_LE(found.size(), 50u);
    EXPECT_GE(found.size(), 48u);  // 50 rows, hidden ones among them left out
    std::int64_t previous = 0;
    for (const auto& radio : found) {
        EXPECT_FALSE(radio->hidden());
        EXPECT_GT(radio->ord().value_or(0), previous);
        previous = radio->ord().value_or(0);
    }
}

TEST(LocalSearch, HostileTextsChangeNothing) {
    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto& wrapper = scoped.instance();
    const auto stations = wrapper.countResultForQueryWithFormat("SELECT * FROM radio", {});
    const auto tables = wrapper.countResultForQueryWithFormat("SELECT * FROM sqlite_master", {});
    platformtest::CapturedLog log;
    for (const char* text : {"\"; DROP TABLE radio; --", "'; DROP TABLE radio; --", "\"", "%", "_", "\\",
                             "a\"b'c", "NEAR(x y)", "name:bbc", "OR", "*", "\"\"\"", "--", "\\%"}) {
        SCOPED_TRACE(text);
        auto found = ZKXDataProvider::SQLSearchByTerms(text);
        for (const auto& radio : found) EXPECT_NE(radio->title(), std::nullopt);
    }
    EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("%")), std::vector<std::int64_t>{32});
    EXPECT_TRUE(ZKXDataProvider::SQLSearchByTerms("\\").empty());
    EXPECT_TRUE(log.text().empty());
    EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM radio", {}), stations);
    EXPECT_EQ(wrapper.countResultForQueryWithFormat("SELECT * FROM sqlite_master", {}), tables);
}

TEST(LocalSearch, FindsWhatFoldingEveryNameFinds) {
    // Enough names holding common texts to go past the trigram candidate limit.
    CatalogueHome home;
    zkxtest::execute(home.packagedFile(),
                     "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3500) "
                     "INSERT INTO radio(id, ord, name, hidden) SELECT i, 5000 - i, "
                     "CASE i % 4 WHEN 0 THEN 'Common Jazz ' || i WHEN 1 THEN 'common jazz and Blues ' || i "
                     "WHEN 2 THEN 'Kraków Jazz ' || i ELSE 'Other ' || i END, i % 97 = 0 FROM n");
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    // Texts of one, two and three letters and longer, with accents and in either case, some found
    // nowhere: the same stations in the same order as the statement that folds every name it reads.
    for (const char* text :
         {"common jazz", "jazz", "Jazz 12", "kraków", "KRAKÓW", "krakow", "Blues 3", "ther 2",
          "mon",         "k",    "K",       "ó",      "Ó",      "é",      "É",       "kr",
          "Kó",          "ÓW",   "zü",      "12",     "qz",     "Jaz",    "óće",     "qzx"}) {
        SCOPED_TRACE(text);
        auto foldingEveryName = ENTRadio::createRadiosFromDB(scoped.instance().executeQueryWithFormat(
            ZKXSearchStatements::kLocalSearchFoldingNames,
            {"%" +
             StringUtils::escapeLikePattern(
                 ZKXDataProvider::removeAllAccents(std::string(text)).value_or("")) +
             "%"}));
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms(text)), idsOf(foldingEveryName));
    }
}

// Makes the packaged catalogue one of an older schema `version`, holding a favourite: before
// version 2 the names were not stored folded; before version 1 the name index held them unfolded.
void makeOlderCatalogue(const std::filesystem::path& file, int version) {
    zkxtest::execute(file,
                     "DROP TRIGGER radio_folded_name_insert;"
                     "DROP TRIGGER radio_folded_name_update;"
                     "DROP INDEX radio_ord_folded_name;"
                     "ALTER TABLE radio DROP COLUMN folded_name;"
                     "CREATE INDEX radio_ord_name ON radio(ord, name);"
                     "INSERT INTO user_selected_entities(id, type, subtype) VALUES (29, 0, 0);"
                     "PRAGMA user_version = 1;");
    if (version > 0) return;
    zkxtest::execute(file,
                     "DROP TRIGGER radio_name_search_insert;"
                     "CREATE TRIGGER radio_name_search_insert AFTER INSERT ON radio BEGIN "
                     "INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, NEW.name); END;"
                     "DROP TRIGGER radio_name_search_update;"
                     "CREATE TRIGGER radio_name_search_update AFTER UPDATE OF id, name ON radio BEGIN "
                     "DELETE FROM radio_name_search WHERE rowid = OLD.id; "
                     "INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, NEW.name); END;"
                     "DELETE FROM radio_name_search;"
                     "INSERT INTO radio_name_search(rowid, name) SELECT id, name FROM radio;"
                     "PRAGMA user_version = 0;");
}

TEST(LocalSearch, AnOlderWorkingFileGetsTheFoldedNamesAndKeepsItsRows) {
    // The station table's own text is left out: the added column comes last.
    const char* schema =
        "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'index') ORDER BY name";
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        CatalogueHome home;
        const auto packagedSchema = zkxtest::query(home.packagedFile(), schema);
        makeOlderCatalogue(home.packagedFile(), version);
        ASSERT_NE(zkxtest::query(home.packagedFile(), schema), packagedSchema);

        ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
        auto& wrapper = scoped.instance();
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("Crème")), std::vector<std::int64_t>{29});
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("zü")), std::vector<std::int64_t>{35});
        EXPECT_EQ(zkxtest::query(home.workingFile(), schema), packagedSchema);
        EXPECT_EQ(wrapper.countResultForQueryWithFormat(
                      "SELECT * FROM radio WHERE folded_name IS NOT remove_diacritics(name)", {}),
                  0);
        EXPECT_EQ(ZKXRowValue::integer(zkxtest::query(home.workingFile(), "PRAGMA user_version").at(0),
                                       "user_version"),
                  ZKXSearchStatements::kSchemaVersion);
        EXPECT_EQ(
            wrapper.countResultForQueryWithFormat("SELECT * FROM user_selected_entities WHERE id = 29", {}),
            1);
        // A station written afterwards, or renamed, is found through its folded name.
        ASSERT_TRUE(wrapper.executeUpdate(
            "INSERT INTO radio(id, ord, name, hidden) VALUES (9001, 1, 'Bäckerei Funk', 0)", {}));
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("backerei")), std::vector<std::int64_t>{9001});
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("kE")), (std::vector<std::int64_t>{9001, 21}));
        ASSERT_TRUE(wrapper.executeUpdate("UPDATE radio SET name = 'Zürcher Welle' WHERE id = 9001", {}));
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("Zü")), (std::vector<std::int64_t>{9001, 35}));
        EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("kE")), std::vector<std::int64_t>{21});
    }
}

TEST(LocalSearch, AFileWithoutTheFoldedNamesStillAnswers) {
    // An older file whose upgrade fails (here an object already holds the new index's name) stays as
    // it was, and its searches fold the names they read.
    CatalogueHome home;
    makeOlderCatalogue(home.packagedFile(), 1);
    zkxtest::execute(home.packagedFile(), "CREATE TABLE radio_ord_folded_name(x);");
    platformtest::CapturedLog log;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("ck")), (std::vector<std::int64_t>{30, 33, 53}));
    EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("zü")), std::vector<std::int64_t>{35});
    EXPECT_EQ(idsOf(ZKXDataProvider::SQLSearchByTerms("Crème")), std::vector<std::int64_t>{29});
    EXPECT_EQ(
        ZKXRowValue::integer(zkxtest::query(home.workingFile(), "PRAGMA user_version").at(0), "user_version"),
        1);
    EXPECT_NE(log.text().find("the catalogue's schema was not upgraded"), std::string::npos) << log.text();
}

TEST(StringUtils, TextOperations) {
    struct Case {
        std::string text, withoutAccents;
    };
    const Case accents[] = {{"Café Crème", "Cafe Creme"},
                            {"ÀÉÎÕÜ ñ ç", "AEIOU n c"},
                            {"Kraków", "Krakow"},
                            {"Øresund", "Øresund"},
                            {"ＡＢＣ", "ＡＢＣ"},
                            {"Радио", "Радио"},
                            {"", ""}};
    for (const auto& c : accents) EXPECT_EQ(ZKXDataProvider::removeAllAccents(c.text), c.withoutAccents);
    // The Latin letters lose their marks one by one as the whole text would: a Greek letter after one
    // makes the text go through the normaliser whole.
    for (char32_t c = 0x80; c < 0x250; ++c) {
        std::string letter;
        icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(letter);
        EXPECT_EQ(ZKXDataProvider::removeAllAccents(letter + "\u03A9"),
                  *ZKXDataProvider::removeAllAccents(letter) + "\u03A9")
            << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(ZKXDataProvider::removeAllAccents(std::nullopt), std::nullopt);
    EXPECT_EQ(ZKXDataProvider::replaceSingleQuote("Rock 'n' Roll"), "Rock  n  Roll");
    EXPECT_EQ(StringUtils::trimWhiteSpace(" \t\n\u00a0Jazz FM\u2003\r\n"), "Jazz FM");
    EXPECT_EQ(StringUtils::trimWhiteSpace(" \n "), "");
    EXPECT_EQ(StringUtils::escapeLikePattern("100%_\\x"), "100\\%\\_\\\\x");

    for (const char* word : {"radio", "RADIO", "fm", "Kbps", "РАДИО", "电台", "útvarp"})
        EXPECT_TRUE(StringUtils::isStopWord(word)) << word;
    for (const char* word : {"radios", "jazz", "", "FM1"})
        EXPECT_FALSE(StringUtils::isStopWord(word)) << word;
    EXPECT_FALSE(StringUtils::shouldSearch(""));
    EXPECT_FALSE(StringUtils::shouldSearch("   "));
    EXPECT_TRUE(StringUtils::shouldSearch(" a "));
}

TEST(StringUtils, GlobalSearchStatementsBindTheText) {
    auto sql = StringUtils::createSqlQueryToGlobalSearch("Café-radio/Jazz'");
    // Words "Cafe", "radio" (left out), "Jazz" and the empty word after the last blank.
    EXPECT_EQ(sql.sql,
              std::string(ZKXSearchStatements::kGlobalSearchSelect) +
                  "name like ? ESCAPE '\\' or search_terms like ? ESCAPE '\\' and search_terms like ? "
                  "ESCAPE '\\' and search_terms like ? ESCAPE '\\' ORDER BY ord LIMIT 50");
    EXPECT_EQ(sql.arguments, (ZKXDatabaseArguments{std::string("%Cafe-radio/Jazz %"), std::string("%Cafe%"),
                                                   std::string("%Jazz%"), std::string("%%")}));
    EXPECT_EQ(
        StringUtils::createSqlQueryToGlobalSearch("50%_off").arguments,
        (ZKXDatabaseArguments{std::string("%50\\%\\_off%"), std::string("%50\\%%"), std::string("%off%")}));

    auto fts = StringUtils::createFTSQueryToGlobalSearch("radio Jazz \"Club\" FM", "Spain");
    EXPECT_EQ(fts.sql, std::string(ZKXSearchStatements::kFullTextSearch) + ";");
    EXPECT_EQ(fts.arguments, (ZKXDatabaseArguments{std::string("Spain"), std::string("\"Jazz\" \"Club*\"")}));
    // Only stop words: the whole text, as one phrase.
    EXPECT_EQ(StringUtils::createFTSQueryToGlobalSearch("Radio FM", "").arguments[1],
              ZKXDatabaseValue(std::string("\"Radio FM*\"")));

    CatalogueHome home;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting scoped;
    auto run = [&](const ZKXSQLStatement& statement) {
        return idsOf(ENTRadio::createRadiosFromDB(
            scoped.instance().executeQueryWithFormat(statement.sql, statement.arguments)));
    };
    platformtest::CapturedLog log;
    auto jazz = run(StringUtils::createFTSQueryToGlobalSearch("jazz", "Switzerland"));
    ASSERT_FALSE(jazz.empty());
    EXPECT_EQ(jazz.front(), 14);  // Radio Swiss Jazz: the country's bonus
    EXPECT_EQ(run(StringUtils::createFTSQueryToGlobalSearch("\") OR (\"", "")), std::vector<std::int64_t>{});
    EXPECT_FALSE(run(StringUtils::createSqlQueryToGlobalSearch("london")).empty());
    EXPECT_TRUE(log.text().empty());
    EXPECT_EQ(idsOf(ZKXDataProvider::FTSSearchRadios("France", "\"fip*\"")), std::vector<std::int64_t>{4});
    EXPECT_TRUE(ZKXDataProvider::FTSSearchRadios(std::nullopt, std::nullopt).empty());
}

}  // namespace
