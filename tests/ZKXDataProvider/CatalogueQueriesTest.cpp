/*
 * Runs the catalogue queries of ZKXDataProvider against a seeded working catalogue and compares
 * ids, names and their order with literal values. Each test builds a QueryHome before its first
 * query, and the expected values follow the seed rows, so changing the seed means changing them
 * too. Station lists are reduced to ids by idsOf. Asynchronous station queries go through
 * radiosAsync, which waits on the main queue, while other block-taking queries are either awaited
 * with waitForMain or expected to call back before they return. Some tests change the catalogue by
 * SQL midway, and the checks after that point depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/QueryTestSupport.h"

namespace {

using zkxtest::idsOf;
using zkxtest::QueryHome;
using Ids = std::vector<std::int64_t>;

// Delivers an asynchronous station query's answer, checking it arrives on
// the main queue after the call returned.
template <class Start>
std::optional<Ids> radiosAsync(Start start) {
    // Stays empty until the block runs, which keeps "never answered" apart from "answered with no
    // stations".
    std::optional<Ids> received;
    bool returned = false;
    // The block writes to locals of this frame by reference, so the wait below must come before
    // the return.
    start([&](ENTList<ENTRadio> radios) {
        EXPECT_TRUE(returned) << "the block ran before the operation returned";
        EXPECT_TRUE(platform::Queue::main().isCurrent());
        received = idsOf(radios);
    });
    // Set only once start has come back: a block called from inside start still sees false and
    // fails its first expectation.
    returned = true;
    zkxtest::waitForMain(received);
    return received;
}

// Covers the synchronous station queries. A hidden station is missing from lists and also from the
// lookup by id, where it is answered with null just like an id that does not exist.
TEST(CatalogueQueries, StationListsLeaveHiddenStationsOut) {
    QueryHome home;
    // Hidden in the seed: 31 (Amsterdam, Electronic, list-free) and 63 (London, Pop).
    struct Case {
        const char* name;
        std::function<Ids()> query;
        // Order counts as well as content, because the ids are compared as a vector; a station
        // listed twice fails too.
        Ids expected;
    };
    // List 1 ends in 25, 2, 5, so it follows the list's own order and not the ids. Genre 4 gives
    // five stations everywhere, of which country 2 keeps 32 and 49. City 602 also holds hidden 31,
    // leaving 44. A missing country code or name pattern gives an empty list, not every station.
    const Case cases[] = {
        {"list 1 in list order",
         [] { return idsOf(ZKXDataProvider::allRadiosByList(1)); },
         {1, 4, 8, 11, 17, 18, 25, 2, 5}},
        {"genre in country", [] { return idsOf(ZKXDataProvider::allRadiosForGenre(4, 2)); }, {32, 49}},
        {"genre everywhere",
         [] { return idsOf(ZKXDataProvider::allRadiosForGenre(4)); },
         {4, 14, 27, 32, 49}},
        {"city, each once", [] { return idsOf(ZKXDataProvider::allRadiosFromCity(201)); }, {22, 20, 23, 49}},
        {"city with a hidden one", [] { return idsOf(ZKXDataProvider::allRadiosFromCity(602)); }, {44}},
        {"state, each once",
         [] { return idsOf(ZKXDataProvider::allRadiosFromState(201)); },
         {22, 20, 23, 24, 33, 49, 53}},
        {"country code upper case",
         [] { return idsOf(ZKXDataProvider::allRadiosForCountryCode("NL")); },
         {11, 12, 13, 44, 45, 58}},
        {"country code lower case",
         [] { return idsOf(ZKXDataProvider::allRadiosForCountryCode("nl")); },
         {11, 12, 13, 44, 45, 58}},
        {"no country code", [] { return idsOf(ZKXDataProvider::allRadiosForCountryCode(std::nullopt)); }, {}},
        {"name pattern", [] { return idsOf(ZKXDataProvider::allRadiosWithName("%Cafe%")); }, {27, 28, 30}},
        {"no name pattern", [] { return idsOf(ZKXDataProvider::allRadiosWithName(std::nullopt)); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.query(), c.expected);
    }

    auto all = idsOf(ZKXDataProvider::allRadios());
    // The seed has 63 station rows and two are hidden, which leaves 61. The assertion stops the
    // test here on a wrong size, so front() below is not reached with an empty list.
    ASSERT_EQ(all.size(), 61u);
    // The two counts are added, so the sum is 0 only if both hidden stations are absent.
    EXPECT_EQ(std::count(all.begin(), all.end(), 31) + std::count(all.begin(), all.end(), 63), 0);
    EXPECT_EQ(all.front(), 1);  // ord 1

    EXPECT_EQ(ZKXDataProvider::radioWithID(31), nullptr);
    EXPECT_EQ(ZKXDataProvider::radioWithID(999), nullptr);
    auto fip = ZKXDataProvider::radioWithID(4);
    // Fatal on purpose: the lines below dereference the station.
    ASSERT_NE(fip, nullptr);
    EXPECT_EQ(fip->title(), "FIP");
    EXPECT_EQ(fip->ord(), 2);
    EXPECT_EQ(fip->countryID(), 3);

    // Stations of a list carry the list's rank, not their ord.
    for (const auto& radio : ZKXDataProvider::allRadiosByList(2)) EXPECT_EQ(radio->ord(), std::nullopt);
}

// Runs the block-taking station queries through one table. Unlike the synchronous query by country
// code, which takes "NL" and "nl" alike, the asynchronous one finds "ch" but nothing for "CH".
TEST(CatalogueQueries, AsynchronousStationQueries) {
    QueryHome home;
    using Block = ZKXDataProvider::RadiosBlock;
    struct Case {
        const char* name;
        // Takes the block as its argument, so radiosAsync can put its own checking block into each
        // query.
        std::function<void(Block)> start;
        Ids expected;
    };
    // A missing limit or a missing station id gives an empty list, not an unlimited one. The query
    // for station 4's genre and country does not return 4 itself. The "all" case takes its
    // expectation from the synchronous query while the table is being built, so both forms must
    // agree in content and order.
    const Case cases[] = {
        // Netherlands by ord: 11, 12, 13, then hidden 31: the fourth place stays empty.
        {"top 4 with a hidden one",
         [](Block b) { ZKXDataProvider::topRadiosByCountryId(6, 4, b); },
         {11, 12, 13}},
        {"top 2", [](Block b) { ZKXDataProvider::topRadiosByCountryId(6, 2, b); }, {11, 12}},
        {"top without limit", [](Block b) { ZKXDataProvider::topRadiosByCountryId(6, std::nullopt, b); }, {}},
        {"same genre and country",
         [](Block b) { ZKXDataProvider::topCountryRadiosFromSameGenre(4, 10, b); },
         {40, 41}},
        {"same genre, limit 1",
         [](Block b) { ZKXDataProvider::topCountryRadiosFromSameGenre(4, 1, b); },
         {40}},
        {"same genre without id",
         [](Block b) { ZKXDataProvider::topCountryRadiosFromSameGenre(std::nullopt, 1, b); },
         {}},
        {"first of a state", [](Block b) { ZKXDataProvider::radiosFromState(201, 3, b); }, {22, 20, 23}},
        {"all", [](Block b) { ZKXDataProvider::allRadios(b); }, idsOf(ZKXDataProvider::allRadios())},
        {"country code bound as given",
         [](Block b) { ZKXDataProvider::allRadiosforCountryCode("ch", b); },
         {14, 15, 16, 17, 35, 36}},
        {"country code not lower-cased",
         [](Block b) { ZKXDataProvider::allRadiosforCountryCode("CH", b); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unanswered query yields an empty optional, which is not equal to an empty list. Cases
        // expecting {} therefore still require the block to be called.
        EXPECT_EQ(radiosAsync(c.start), c.expected);
    }

    // Without a block nothing is done at all.
    ZKXDataProvider::topRadiosByCountryId(6, 4, nullptr);
    ZKXDataProvider::radiosFromIdSet("1", nullptr);
    ZKXDataProvider::allRadios(nullptr);
    // Lets whatever the calls above may have queued run before the home goes away.
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
}

// An id text is taken or refused as a whole: "1,,2" gives nothing, not stations 1 and 2. Refused
// texts still get an answer, an empty list.
TEST(CatalogueQueries, RadiosFromIdSetBindsOnlyIntegers) {
    QueryHome home;
    struct Case {
        std::optional<std::string> text;
        Ids expected;
    };
    // Spaces around a number are allowed, as in " 5 , 4". The text 99999999999999999999 is above
    // the largest 64-bit signed integer, 9223372036854775807, and so is refused like "1.5" and
    // "0x10". "999" is well formed but matches no station.
    const Case cases[] = {
        {"3,1,2", {1, 2, 3}},  // table order, not the text's
        {" 5 , 4", {4, 5}},
        {"31,4", {4}},  // hidden 31 left out
        {"999", {}},
        {"1) OR 1=1 --", {}},
        {"1,2) OR (1=1", {}},
        {"1;DELETE FROM radio", {}},
        {"1,,2", {}},
        {"1,", {}},
        {"", {}},
        {"1.5", {}},
        {"0x10", {}},
        {"99999999999999999999", {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(radiosAsync([&](auto block) { ZKXDataProvider::radiosFromIdSet(c.text, block); }),
                  c.expected);
    }
    // Read after all the cases: the table must still have its 63 rows, hidden ones included, so no
    // text was run as a statement.
    EXPECT_EQ(zkxtest::query(zkxtest::workingCatalogue(), "SELECT count(*) AS n FROM radio").at(0).at("n"),
              ZKXDatabaseValue(std::int64_t{63}));
}

// Checks order by distance, one entry per station even when it has several cities, and the place
// of stations whose city has no coordinates.
TEST(CatalogueQueries, NearestStations) {
    QueryHome home;
    // Near Lyon: FIP (4) is in Lyon, Paris and Marseille and comes once, at Lyon's place, before Lyon
    // Électro (40, higher ord); Genève (36) is next.
    auto nearLyon = idsOf(ZKXDataProvider::allNearRadios(45.764, 4.8357));
    // The range of three below would run past the end of a shorter list.
    ASSERT_GE(nearLyon.size(), 3u);
    EXPECT_EQ(Ids(nearLyon.begin(), nearLyon.begin() + 3), (Ids{4, 40, 36}));
    EXPECT_EQ(std::count(nearLyon.begin(), nearLyon.end(), 4), 1);
    EXPECT_EQ(std::count(nearLyon.begin(), nearLyon.end(), 61), 1);  // Berlin, Paris and London
    EXPECT_EQ(std::count(nearLyon.begin(), nearLyon.end(), 31), 0);  // hidden
    EXPECT_EQ(std::count(nearLyon.begin(), nearLyon.end(), 63), 0);
    // The only station of a city without coordinates comes last; stations with only city 0 not at all.
    EXPECT_EQ(nearLyon.back(), 56);
    EXPECT_EQ(std::count(nearLyon.begin(), nearLyon.end(), 57), 0);
    // Sorting a copy brings equal ids together, which adjacent_find needs to see duplicates. The
    // original keeps its distance order for the comparison with the limited queries below.
    auto sorted = nearLyon;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    // A limit cuts the same order short: 2 keeps the first two stations. A limit of 1000 is above
    // the number of stations and gives the same list as no limit.
    EXPECT_EQ(idsOf(ZKXDataProvider::allNearRadios(45.764, 4.8357, 2)), (Ids{4, 40}));
    EXPECT_EQ(idsOf(ZKXDataProvider::allNearRadios(45.764, 4.8357, 1000)), nearLyon);

    // Even at the South Pole the placed stations come first.
    auto nearPole = idsOf(ZKXDataProvider::allNearRadios(-89.9, 0));
    // If missing coordinates were read as 0, 0, that city would lie about 90 degrees from here,
    // nearer than Paris at about 139 degrees, and 56 would not be last.
    EXPECT_EQ(nearPole.back(), 56);
}

TEST(CatalogueQueries, NearestStationsOnAChineseDeviceAreChinese) {
    QueryHome home;
    // Must be set before the queries below and stays in force until the end of the test.
    zkxtest::ScopedEnv lang("LANG", "zh_CN.UTF-8");
    // Asked from Paris, where the seed has far nearer stations, only 54 and 55 come back. Distance
    // still orders them: the second query, from Shanghai, turns the pair around.
    EXPECT_EQ(idsOf(ZKXDataProvider::allNearRadios(48.8566, 2.3522)), (Ids{54, 55}));
    EXPECT_EQ(idsOf(ZKXDataProvider::allNearRadios(31.2304, 121.4737)), (Ids{55, 54}));
}

// Covers three ways to list countries, which differ in when they answer, and the lookups of a
// single country.
TEST(CatalogueQueries, Countries) {
    QueryHome home;
    std::vector<std::string> names;
    for (const auto& country : ZKXDataProvider::allCountries()) names.push_back(country->name.value_or(""));
    // Antarctica is not shown in lists, Iceland has no station.
    const std::vector<std::string> listed = {"China", "France",      "Germany",        "Netherlands",
                                             "Spain", "Switzerland", "United Kingdom", "United States"};
    EXPECT_EQ(names, listed);
    std::optional<std::vector<std::string>> onComplete;
    ZKXDataProvider::allCountriesOnComplete([&](ENTList<ENTCountry> countries) {
        // Creates an empty list first, so a block called without countries differs from a block
        // never called.
        onComplete.emplace();
        for (const auto& country : countries) onComplete->push_back(country->name.value_or(""));
    });
    EXPECT_EQ(onComplete, listed);  // called before the operation returned
    std::optional<std::size_t> asynchronous;
    ZKXDataProvider::allContries([&](ENTList<ENTCountry> countries) { asynchronous = countries.size(); });
    // This variant answers later on the main queue, so its count can only be read after the wait.
    EXPECT_TRUE(zkxtest::waitForMain(asynchronous));
    EXPECT_EQ(asynchronous, listed.size());
    EXPECT_EQ(ZKXDataProvider::allEnableCountries().size(), 9u);  // Iceland too, Antarctica not

    // The lookup ignores case: all three spellings lead to country 1.
    for (const char* code : {"gb", "GB", "Gb"}) {
        auto country = ZKXDataProvider::countryWithCountryCode(code);
        ASSERT_NE(country, nullptr) << code;
        EXPECT_EQ(country->countryID, 1);
    }
    EXPECT_EQ(ZKXDataProvider::countryWithCountryCode(std::nullopt), nullptr);
    EXPECT_EQ(ZKXDataProvider::countryWithCountryCode("'; DROP TABLE country; --"), nullptr);
    const auto china = ZKXDataProvider::chinaCountry();
    ASSERT_NE(china, nullptr);
    EXPECT_EQ(china->countryID, 8);
    const auto ofRadio = ZKXDataProvider::countryOfRadio(54);
    ASSERT_NE(ofRadio, nullptr);
    EXPECT_EQ(ofRadio->countryCode, "cn");
    EXPECT_EQ(ZKXDataProvider::countryOfRadio(999), nullptr);
    EXPECT_TRUE(ZKXDataProvider::countryHasCities(10));
    EXPECT_FALSE(ZKXDataProvider::countryHasCities(999));
}

TEST(CatalogueQueries, States) {
    QueryHome home;
    std::vector<std::string> states;
    for (const auto& state : ZKXDataProvider::allStatesByCountry(2))
        states.push_back(state->name.value_or(""));
    // The order is by name, not id: Massachusetts is 204 and still comes before New York, which is
    // 202.
    EXPECT_EQ(states, (std::vector<std::string>{"California", "Massachusetts", "New York", "Washington"}));
    const auto newYork = ZKXDataProvider::stateById(202);
    ASSERT_NE(newYork, nullptr);
    EXPECT_EQ(newYork->name, "New York");
    EXPECT_EQ(ZKXDataProvider::stateById(999), nullptr);
    EXPECT_EQ(ZKXDataProvider::stateById(std::nullopt), nullptr);
    std::optional<std::string> near;
    ZKXDataProvider::stateNearTo(47.0, -122.0, [&](std::shared_ptr<ENTState> state) {
        // A failed assertion leaves only the block, not the test. The optional then stays empty,
        // and the checks after the wait fail as well.
        ASSERT_NE(state, nullptr);
        near = state->name;
    });
    EXPECT_TRUE(zkxtest::waitForMain(near));
    EXPECT_EQ(near, "Washington");
    std::optional<std::string> byId;
    ZKXDataProvider::stateById(204, [&](std::shared_ptr<ENTState> state) {
        ASSERT_NE(state, nullptr);
        byId = state->name;
    });
    EXPECT_TRUE(zkxtest::waitForMain(byId));
    EXPECT_EQ(byId, "Massachusetts");
    // No state: the block is not called.
    bool called = false;
    ZKXDataProvider::stateById(999, [&](std::shared_ptr<ENTState>) { called = true; });
    ZKXDataProvider::stateNearTo(std::nullopt, 1.0, [&](std::shared_ptr<ENTState>) { called = true; });
    // The queue has to be drained before the flag is read; otherwise a block still waiting there
    // would go unnoticed.
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_FALSE(called);
}

TEST(CatalogueQueries, RadioLists) {
    QueryHome home;
    std::vector<std::string> lists;
    for (const auto& list : ZKXDataProvider::allRadioLists()) lists.push_back(list->name.value_or(""));
    EXPECT_EQ(lists,
              (std::vector<std::string>{"Public broadcasters", "Jazz and lounge", "Listen in French"}));
    const auto french = ZKXDataProvider::radioListById(3);
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->name, "Listen in French");
    EXPECT_EQ(ZKXDataProvider::radioListById(9), nullptr);
}

TEST(CatalogueQueries, Genres) {
    QueryHome home;
    // Netherlands: Electronic belongs only to hidden 31.
    std::vector<std::string> genres;
    for (const auto& genre : ZKXDataProvider::allGenresForCountryId(6))
        genres.push_back(genre->name.value_or(""));
    const std::vector<std::string> dutch = {"Ambient", "Chillout", "Indie", "News",
                                            "Oldies",  "Pop",      "Rock",  "Talk"};
    EXPECT_EQ(genres, dutch);
    EXPECT_TRUE(ZKXDataProvider::allGenresForCountryId(std::nullopt).empty());
    // The code is accepted in upper case here and leads to the same eight genres as country id 6.
    EXPECT_EQ(ZKXDataProvider::allGenresForCountryCode("NL").size(), dutch.size());
    // A missing code falls back to a default country, whereas a missing id, two checks above,
    // gives an empty list.
    EXPECT_EQ(ZKXDataProvider::allGenresForCountryCode(std::nullopt).size(),
              ZKXDataProvider::allGenresForCountryId(2).size());  // "us"
    std::optional<std::size_t> allGenres;
    ZKXDataProvider::allGenresOnComplete([&](ENTList<ENTGenre> list) { allGenres = list.size(); });
    EXPECT_EQ(allGenres, 16u);
    // Every genre that has a station, hidden or not; a genre without one is left out.
    zkxtest::execute(zkxtest::workingCatalogue(),
                     "UPDATE radio SET hidden = 1 WHERE id IN (42, 52);"
                     "INSERT INTO genre(id, name) VALUES (99, 'Unused')");
    // Without the reset, a block that is not called would leave the earlier 16 in place and the
    // check would pass.
    allGenres.reset();
    ZKXDataProvider::allGenresOnComplete([&](ENTList<ENTGenre> list) { allGenres = list.size(); });
    EXPECT_EQ(allGenres, 16u);
}

TEST(CatalogueQueries, CitiesAndFrequencies) {
    QueryHome home;
    // Has to run before the query: 31 is already hidden in the seed, and hiding 44 as well takes
    // Amsterdam's last visible station away.
    zkxtest::execute(zkxtest::workingCatalogue(), "UPDATE radio SET hidden = 1 WHERE id = 44");
    std::optional<std::vector<std::string>> cities;
    // Takes the country's id, 6 for the Netherlands, in spite of its name. The block runs before
    // the call returns, so nothing waits here.
    ZKXDataProvider::allCitiesForCountryCode(6, [&](ENTList<ENTCity> list) {
        cities.emplace();
        for (const auto& city : list) cities->push_back(city->name.value_or(""));
    });
    EXPECT_EQ(cities, std::vector<std::string>{"Hilversum"});  // Amsterdam has only hidden stations now
    const auto reykjavik = ZKXDataProvider::cityById(1001);
    ASSERT_NE(reykjavik, nullptr);
    EXPECT_EQ(reykjavik->name, "Reykjavík");
    EXPECT_EQ(ZKXDataProvider::allCitiesByState(201).size(), 2u);
    std::optional<std::vector<std::string>> frequencies;
    ZKXDataProvider::allFrequencesOfRadio(4, [&](ENTList<ENTFrequency> list) {
        frequencies.emplace();
        for (const auto& f : list) frequencies->push_back(f->frequency.value_or(""));
    });
    // Frequencies are text and do not come in numeric order: 105.1 stands before 88.8.
    EXPECT_EQ(frequencies, (std::vector<std::string>{"105.1", "88.8", "90.9"}));
}

TEST(CatalogueQueries, StreamsComeUnscrambledInRankOrder) {
    QueryHome home;
    std::vector<std::string> urls;
    std::vector<std::int64_t> ranks;
    for (const auto& stream : ZKXDataProvider::allStreamsOfRadio(22)) {
        urls.push_back(stream->streamURL.value_or(""));
        ranks.push_back(stream->rank.value_or(-1));
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"https://ice1.somafm.com/groovesalad-128-mp3",
                                              "https://ice2.somafm.com/groovesalad-128-mp3",
                                              "https://ice4.somafm.com/groovesalad-128-mp3"}));
    // Equal ranks pass too; only a rank lower than the one before it fails.
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    EXPECT_TRUE(ZKXDataProvider::allStreamsOfRadio(999).empty());
}

// No provider query precedes the dictionary calls in this test. Adding one above them would defeat
// its purpose, since a station holding only an id must find its label unaided.
TEST(CatalogueQueries, AStationRebuiltFromADictionaryHasItsLabelBeforeAnyQuery) {
    QueryHome home;
    // The alarm file and the watch link hand stations over as dictionaries.
    const auto two = ENTRadio::createFromDictionary({{"id", 2}});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->cityAndFrequency(), "London - 93.5");
    const auto one = ENTRadio::createRadioFromDictionary({{"id", 1}});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->cityAndFrequency(), "London");
}

// The label is "city - frequency", the city alone if it has no frequency there, and nothing if the
// station has no usable city. The cases without a position must run before locateAt.
TEST(CatalogueQueries, CityAndFrequencyLabel) {
    QueryHome home;
    struct Case {
        std::optional<std::int64_t> radio;
        std::optional<std::string> label;
    };
    // Without a position: the first city the table yields.
    const Case withoutPosition[] = {
        {2, "London - 93.5"},  // also in Glasgow
        {1, "London"},         // no frequency there
        {59, "London"},        // city 0 never counts
        {57, std::nullopt},    // only city 0
        {999, std::nullopt},  {std::nullopt, std::nullopt},
    };
    for (const auto& c : withoutPosition) {
        // A missing station id shows as -1 in the failure trace.
        SCOPED_TRACE(c.radio.value_or(-1));
        EXPECT_EQ(ZKXDataProvider::cityAndFrequencyById(c.radio), c.label);
    }
    // A station from a query asks for its label through the same operation.
    const auto queried = ZKXDataProvider::radioWithID(2);
    ASSERT_NE(queried, nullptr);
    EXPECT_EQ(queried->cityAndFrequency(), "London - 93.5");

    // From here on the city nearest to this position is chosen, so station 2 changes from London
    // to Glasgow.
    home.locateAt(55.8642, -4.2518);  // Glasgow
    const Case nearGlasgow[] = {
        {2, "Glasgow - 94.3"},
        {4, "Paris - 105.1"},  // the nearest of Paris, Lyon and Marseille
        {57, std::nullopt},
    };
    for (const auto& c : nearGlasgow) {
        SCOPED_TRACE(c.radio.value_or(-1));
        EXPECT_EQ(ZKXDataProvider::cityAndFrequencyById(c.radio), c.label);
    }
    // Fetched again instead of reusing the earlier object, whose label was already asked for
    // without a position.
    const auto queriedNearGlasgow = ZKXDataProvider::radioWithID(2);
    ASSERT_NE(queriedNearGlasgow, nullptr);
    EXPECT_EQ(queriedNearGlasgow->cityAndFrequency(), "Glasgow - 94.3");

    // A city without coordinates is never the nearest.
    zkxtest::execute(zkxtest::workingCatalogue(),
                     "INSERT INTO radios_cities(radio, city, frequency) VALUES (2, 901, '1')");
    // Had the new row for city 901 been chosen, the label would end in "- 1".
    EXPECT_EQ(ZKXDataProvider::cityAndFrequencyById(2), "Glasgow - 94.3");
}

}  // namespace
