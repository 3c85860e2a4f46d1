// The radios branch over the packaged catalogue: the radios menu's composition by country, state,
// region and the country's use of states; what each list below it loads, its name, filter bar,
// description and screen name; the popular lists' answers on the main queue; the state list's cap;
// identifiers beyond 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "kit/ZKITasksManager.h"
#include "platform/runloop/RunLoop.h"
#include "screens/menu/ZKILeftMenu.h"
#include "screens/menu/ZKIMenuRows.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/ZKIStationRows.h"
#include "screens/menu/radios/ZKICitiesRadiosMenuItem.h"
#include "screens/menu/radios/ZKICountriesRadiosMenuItem.h"
#include "screens/menu/radios/ZKICountryGenresMenuItem.h"
#include "screens/menu/radios/ZKIGenresRadiosMenuItem.h"
#include "screens/menu/radios/ZKINearRadiosMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosStateMenuItem.h"
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"
#include "screens/menu/radios/ZKIRadiosCityMenuItem.h"
#include "screens/menu/radios/ZKIRadiosListMenuItem.h"
#include "screens/menu/radios/ZKIRadiosStateMenuItem.h"
#include "screens/menu/radios/ZKIStateCountryMenuItem.h"
#include "services/ZKUDefaults.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<ZKIMenuItem>;
using Names = std::vector<std::string>;

// The packaged catalogue's United States (browsed by states) and its state California.
using screenstest::kCalifornia;
using screenstest::kUnitedStates;

// The packaged catalogue's station lists, in the order in which they close the radios menu when it
// has the searches across countries turned on.
const Names kRadioLists = {"Public broadcasters", "Jazz and lounge", "Listen in French"};

class ZKIRadioMenuItemsTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The United States is the default for the tests below; those that need another country store
    // it themselves, before or after loading the menu depending on what they check.
    ZKIRadioMenuItemsTest() { ZKUDefaults::setDefaultCountryCode(std::string("us")); }

    // Runs statements on the working catalogue (made from the packaged one first).
    static void catalogue(const std::string& sql, const ZKXDatabaseArguments& arguments = {}) {
        zkxtest::execute(zkxtest::workingCatalogue(), sql, arguments);
    }

    // There is no error member because a failure is never expected in this branch: the error
    // callback records a test failure directly.
    struct Load {
        bool answeredAtOnce = false;
        std::optional<std::vector<Item>> children;
        int calls = 0;
    };
    // Loads the item's children, waiting for an answer that comes later, and for anything after it.
    static Load load(ZKIMenuItem& item) {
        // The completion writes into this local by reference, so the function stays in the run
        // loop until the answer has come and the loop is idle.
        Load load;
        item.subMenusWithCompletionBlock(
            [&load](const ZKIMenuItem::SubMenus& subMenus) {
                ++load.calls;
                // Marks an answer without rows as an answer, so that children stays unset when the
                // completion was not called.
                load.children.emplace();
                for (const auto& subMenu : subMenus) load.children->push_back(std::get<Item>(subMenu));
            },
            [](const platform::Error&) { ADD_FAILURE() << "the radios branch reported an error"; });
        // Read before the run loop turns, so it tells lists that complete inside the call from
        // those that complete later.
        load.answeredAtOnce = load.calls > 0;
        // The result can be ignored: if the time runs out, the call count is still zero and the
        // check below reports it with the item's name. When the answer has already come, the
        // condition holds from the start.
        platform::RunLoop::runUntil([&load] { return load.calls > 0; }, platform::RunLoop::scaledTimeout(5s));
        platform::RunLoop::runUntilIdle();
        EXPECT_EQ(load.calls, 1) << item.menuItemName();
        return load;
    }
    // A load without an answer gives an empty vector here; load has already recorded the failure
    // by then.
    static std::vector<Item> children(ZKIMenuItem& item) {
        return load(item).children.value_or(std::vector<Item>{});
    }
    static Names names(const std::vector<Item>& items) {
        Names names;
        for (const auto& item : items) names.push_back(item->menuItemName());
        return names;
    }
    // A station without a title keeps its place as an empty string, so the list still lines up row
    // for row with the names of a loaded menu.
    static Names names(const ENTList<ENTRadio>& radios) {
        Names names;
        for (const auto& radio : radios) names.push_back(radio->title().value_or(""));
        return names;
    }
    // Loads the item and returns the first row of that name. When there is none, it records a
    // failure and returns null.
    static Item childNamed(ZKIMenuItem& item, const std::string& name) {
        for (const auto& child : children(item))
            if (child->menuItemName() == name) return child;
        ADD_FAILURE() << item.menuItemName() << " has no row " << name;
        return nullptr;
    }
    // The switch makes this the menu as the root shows it. With it on, the country search, the
    // stations near the user and the station lists follow the country's own rows; a menu without
    // it ends after the country's searches.
    static std::shared_ptr<ZKIRadioLeftMenuItem> radiosMenu() {
        auto menu = std::make_shared<ZKIRadioLeftMenuItem>();
        menu->setHasSearchByCountry(true);
        return menu;
    }
};

// The first list is taken by value, so it can be extended and returned while the caller's list
// stays as it was. This lets calls be nested below.
Names concat(Names first, const Names& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(ZKIRadioMenuItemsTest, TheRadiosMenuIsComposedByCountryStateAndRegion) {
    struct Case {
        const char* name;
        const char* country;
        std::optional<std::int64_t> storedState;
        bool usStatesOff;
        const char* locale;
        Names rows;
    };
    // The searches of a country that is browsed by states. The last one goes away when the country
    // does not use states, as two of the cases below show.
    const Names usSearches = {"Search by Genre", "Search by City", "Search by State/Region"};
    const Names acrossCountries = concat({"Search by Country", "Search Near Me"}, kRadioLists);
    // A stored state that belongs to the menu's country splits the popular row in two, the state's
    // first. Otherwise there is a single "Most popular" without a name after it. The split does
    // not depend on use_states, which affects the state search alone: with it off, both popular
    // rows remain. A device in China loses "Search by Country" but keeps "Search Near Me".
    const Case cases[] = {
        {"a state of this country", "us", kCalifornia, false, nullptr,
         concat(concat({"Most popular - California", "Most popular - United States"}, usSearches),
                acrossCountries)},
        {"no stored state", "us", std::nullopt, false, nullptr,
         concat(concat({"Most popular"}, usSearches), acrossCountries)},
        {"a state of another country", "fr", kCalifornia, false, nullptr,
         concat({"Most popular", "Search by Genre", "Search by City"}, acrossCountries)},
        {"a state the catalogue does not hold", "us", 987654321, false, nullptr,
         concat(concat({"Most popular"}, usSearches), acrossCountries)},
        {"the country's states not used", "us", kCalifornia, true, nullptr,
         concat({"Most popular - California", "Most popular - United States", "Search by Genre",
                 "Search by City"},
                acrossCountries)},
        {"a device in China", "us", std::nullopt, false, "zh_CN.UTF-8",
         concat({"Most popular", "Search by Genre", "Search by City", "Search Near Me"}, kRadioLists)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale is held for one pass of the loop, so the Chinese one does not outlive its
        // case. It must be set before the menu is loaded.
        zkxtest::ScopedEnv locale("LC_ALL", c.locale);
        ZKUDefaults::setDefaultCountryCode(std::string(c.country));
        // Stored in each pass, also when empty, so that the state of the case before does not
        // carry over.
        ZKUDefaults::setCurrentStateId(c.storedState);
        // Writes 0 or 1 in each pass and so undoes the case that turned states off. It changes the
        // United States' row even in the French case, where it has no effect on the rows.
        catalogue("UPDATE country SET use_states = ? WHERE id = ?", {c.usStatesOff ? 0 : 1, kUnitedStates});
        const auto menu = radiosMenu();
        const auto loaded = load(*menu);
        EXPECT_TRUE(loaded.answeredAtOnce);
        EXPECT_EQ(names(loaded.children.value_or(std::vector<Item>{})), c.rows);
    }
}

TEST_F(ZKIRadioMenuItemsTest, TheRowsAreTheirKindsAndHoldTheMenusCountryButNearMe) {
    ZKUDefaults::setCurrentStateId(kCalifornia);
    const auto rows = children(*radiosMenu());
    // Two popular rows, three searches in the country, two across countries and three station
    // lists make 10. The check must stop the test on a mismatch, because the loop below indexes
    // the kinds by row.
    ASSERT_EQ(rows.size(), 10U);
    // Pointers are kept because a type_info cannot be copied. The comparison below goes through
    // them to the objects, since equal types are not bound to have one address, and it demands the
    // exact class and not a derived one.
    const std::vector<const std::type_info*> kinds = {
        &typeid(ZKIPopularRadiosStateMenuItem), &typeid(ZKIPopularRadiosMenuItem),
        &typeid(ZKICountryGenresMenuItem),      &typeid(ZKICitiesRadiosMenuItem),
        &typeid(ZKIStateCountryMenuItem),       &typeid(ZKICountriesRadiosMenuItem),
        &typeid(ZKINearRadiosMenuItem),         &typeid(ZKIRadiosListMenuItem),
        &typeid(ZKIRadiosListMenuItem),         &typeid(ZKIRadiosListMenuItem)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]->menuItemName());
        EXPECT_EQ(typeid(*rows[i]), *kinds[i]);
        EXPECT_EQ(rows[i]->accessoryKind(), ZKIMenuItem::kDisclosureIndicator);
        // These items have no text of their own for an empty list, unlike the favourites.
        EXPECT_FALSE(rows[i]->emptyMessage());
    }
    // The lists keep the country of the menu when it was loaded; the stations near the user follow
    // the default country, which they do not use.
    ZKUDefaults::setDefaultCountryCode(std::string("fr"));
    EXPECT_EQ(rows[2]->country()->name, "United States");
    EXPECT_EQ(rows[7]->country()->name, "United States");
    EXPECT_EQ(rows[6]->country()->name, "France");
    // The menu itself stores none: loaded again it shows France.
    EXPECT_EQ(names(children(*radiosMenu())).front(), "Most popular");
    EXPECT_EQ(radiosMenu()->contentDescription(), "Search Radios in France");
}

TEST_F(ZKIRadioMenuItemsTest, ACountrysOwnMenuHasNoSearchesAcrossCountriesAndCompletesTheLocationTask) {
    // The item is a temporary that lives until the end of the full expression, which covers the
    // wait inside load.
    const auto countries = children(*std::make_shared<ZKICountriesRadiosMenuItem>());
    ASSERT_GE(countries.size(), 2U);
    EXPECT_EQ(names(countries).front(), "China");
    for (const auto& country : countries) {
        SCOPED_TRACE(country->menuItemName());
        ASSERT_EQ(typeid(*country), typeid(ZKIRadioLeftMenuItem));
        // The static cast is sound because the exact class was asserted just above.
        EXPECT_FALSE(std::static_pointer_cast<ZKIRadioLeftMenuItem>(country)->hasSearchByCountry());
        EXPECT_EQ(country->menuItemName(), country->country()->name);
        EXPECT_EQ(country->menuItemImageResourceName(), country->country()->countryCode);
    }
    // The list of countries has been loaded by now and has completed no task; that happens when
    // the menu of one of its countries is loaded.
    EXPECT_TRUE(ZKITasksManager::sharedManager()->completedTasks().empty());

    ZKUDefaults::setCurrentStateId(kCalifornia);
    // The default country is France, yet the rows below are those of the United States with its
    // California row, so a country's menu is composed from its own country.
    ZKUDefaults::setDefaultCountryCode(std::string("fr"));
    const auto us = childNamed(*std::make_shared<ZKICountriesRadiosMenuItem>(), "United States");
    ASSERT_TRUE(us);
    EXPECT_EQ(names(children(*us)), (Names{"Most popular - California", "Most popular - United States",
                                           "Search by Genre", "Search by City", "Search by State/Region"}));
    EXPECT_EQ(ZKITasksManager::sharedManager()->completedTasks(),
              std::vector<int>{ZKITasksManager::kTaskLocation});
    // Every load completes it again (the manager keeps it once).
    children(*childNamed(*std::make_shared<ZKICountriesRadiosMenuItem>(), "Germany"));
    // Germany's menu was the second one loaded, and the task still appears once.
    EXPECT_EQ(ZKITasksManager::sharedManager()->completedTasks(),
              std::vector<int>{ZKITasksManager::kTaskLocation});
}

TEST_F(ZKIRadioMenuItemsTest, EachListHasItsNameFilterDescriptionAndScreenName) {
    // With a state stored, the menu begins with two popular rows, which puts genres at index 2,
    // cities at 3, states at 4, countries at 5, the near stations at 6 and the first station list
    // at 7.
    ZKUDefaults::setCurrentStateId(kCalifornia);
    const auto rows = children(*radiosMenu());
    const auto genre = children(*rows[2]).at(0);
    const auto city = children(*rows[3]).at(0);
    const auto state = children(*rows[4]).at(0);
    struct Case {
        Item item;
        std::string name;
        bool filter;
        std::string description;
        std::optional<std::string> screenName;
    };
    // Some names are built from parts. A genre's description is its name, " - " and the country,
    // so an item without a genre gives " - United States". A station list's screen name is "MENU_"
    // and its name in capitals, so one without a list gives "MENU_". A popular item made directly
    // is named "Most popular", while the menu's row beside a state's carries the country's name;
    // their descriptions agree. A city has no screen name.
    const Case cases[] = {
        {radiosMenu(), "Radios", false, "Search Radios in United States", "MENU_RADIOS"},
        {rows[0], "Most popular - California", true, "Most popular - California",
         "MENU_MOST_POPULAR_BY_STATE"},
        {rows[1], "Most popular - United States", true, "Most popular - United States",
         "MENU_MOST_POPULAR_BY_COUNTRY"},
        {std::make_shared<ZKIPopularRadiosMenuItem>(), "Most popular", true, "Most popular - United States",
         "MENU_MOST_POPULAR_BY_COUNTRY"},
        {rows[2], "Search by Genre", true, "Genres in United States", "MENU_SEARCH_BY_COUNTRY"},
        {genre, "Ambient", false, "Ambient - United States", "MENU_SEARCH_BY_GENRE"},
        {std::make_shared<ZKIGenresRadiosMenuItem>(), "Search by Genre", true, " - United States",
         "MENU_SEARCH_BY_GENRE"},
        {rows[3], "Search by City", true, "Search by Cities in United States", "MENU_SEARCH_BY_CITY"},
        {city, "Boston", true, "Search by City in Boston", std::nullopt},
        {rows[4], "Search by State/Region", true, "State/Region - United States", "MENU_SEARCH_BY_STATE"},
        {state, "California", true, "State/Region - California", "MENU_STATE"},
        {rows[5], "Search by Country", true, "Search by Country", "MENU_COUNTRIES_RADIOS"},
        {rows[6], "Search Near Me", true, "Search Near Me", "MENU_NEAR_ME"},
        {rows[7], "Public broadcasters", true, "Public broadcasters", "MENU_PUBLIC BROADCASTERS"},
        {std::make_shared<ZKIRadiosListMenuItem>(), "", true, "", "MENU_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->menuItemName(), c.name);
        EXPECT_EQ(c.item->hasSearch(), c.filter);
        EXPECT_EQ(c.item->contentDescription(), c.description);
        EXPECT_EQ(c.item->screenName(), c.screenName);
    }
}

TEST_F(ZKIRadioMenuItemsTest, TheListsBelowTheMenuLoadTheirStations) {
    // No state is stored here, so there is one popular row and the indices are one lower than in
    // the tests with California: genres at 1, cities at 2, states at 3 and the first station list
    // at 6.
    const auto rows = children(*radiosMenu());
    // Returns the names of the stations, after checking that the rows are plain station rows with
    // their subtitle showing, which is how they are when the list was not told to hide it.
    const auto stationsOf = [](ZKIMenuItem& item) {
        const auto stations = children(item);
        for (const auto& station : stations) {
            EXPECT_EQ(typeid(*station), typeid(ZKIRadioItem)) << station->menuItemName();
            EXPECT_FALSE(station->subtitleHidden());
        }
        return names(stations);
    };
    // The genres and cities of the country with a station there, by name.
    EXPECT_EQ(names(children(*rows[1])).size(), ZKXDataProvider::allGenresForCountryId(kUnitedStates).size());
    const auto jazz = childNamed(*rows[1], "Jazz");
    ASSERT_TRUE(jazz);
    EXPECT_EQ(stationsOf(*jazz), names(ZKXDataProvider::allRadiosForGenre(4, kUnitedStates)));
    // Guards the comparison above, which would also hold if both sides were empty.
    EXPECT_FALSE(stationsOf(*jazz).empty());
    EXPECT_EQ(names(children(*rows[2])),
              (Names{"Boston", "Los Angeles", "New York City", "San Francisco", "Seattle"}));
    const auto boston = std::static_pointer_cast<ZKIRadiosCityMenuItem>(childNamed(*rows[2], "Boston"));
    // The row must carry the catalogue's identifier as well as the name, since the stations are
    // looked up by it.
    EXPECT_EQ(boston->cityID(), 205);
    EXPECT_EQ(stationsOf(*boston), names(ZKXDataProvider::allRadiosFromCity(205)));
    EXPECT_EQ(names(children(*rows[3])), (Names{"California", "Massachusetts", "New York", "Washington"}));
    EXPECT_EQ(stationsOf(*childNamed(*rows[3], "California")),
              names(ZKXDataProvider::allRadiosFromState(201)));
    EXPECT_EQ(stationsOf(*rows[6]), names(ZKXDataProvider::allRadiosByList(1)));
    EXPECT_FALSE(stationsOf(*rows[6]).empty());
    // Without their genre or list the plain items list nothing.
    EXPECT_TRUE(children(*std::make_shared<ZKIGenresRadiosMenuItem>()).empty());
    EXPECT_TRUE(children(*std::make_shared<ZKIRadiosListMenuItem>()).empty());
}

TEST_F(ZKIRadioMenuItemsTest, AStationListReadsItsRowsAPageAtATimeAndKeepsThemAsLoaded) {
    // Adds 260 stations, one of them hidden, which is enough to fill more pages than a list keeps.
    // They are numbered from 1, so "Station 1" has the first identifier and number n has the first
    // plus n - 1.
    screenstest::addLongCountry(260);
    const auto country = ZKXDataProvider::countryWithCountryCode("xt");
    ASSERT_TRUE(country);
    // Asks for the row collection and not for a finished vector of items, so the rows can be read
    // one by one as the test goes on. If no answer comes in time, the result is an empty
    // collection, and the size check that follows fails.
    const auto rowsOf = [](ZKIMenuItem& item) {
        std::optional<ZKIMenuRows> rows;
        item.rowsWithCompletionBlock([&rows](const ZKIMenuRows& loaded) { rows = loaded; }, nullptr);
        platform::RunLoop::runUntil([&rows] { return rows.has_value(); },
                                    platform::RunLoop::scaledTimeout(5s));
        return rows.value_or(ZKIMenuRows());
    };
    // Walks through the whole collection, so it reads every row and turns over the pages that are
    // kept.
    const auto namesOf = [](const ZKIMenuRows& rows) {
        return names(std::vector<Item>(rows.begin(), rows.end()));
    };
    const auto popular = std::make_shared<ZKIPopularRadiosMenuItem>(country);
    // Set before the load, it must also reach rows that are read much later; the last one, at
    // index 258, is checked for it.
    popular->setSubtitleHidden(true);
    const auto rows = rowsOf(*popular);
    EXPECT_EQ(rows.size(), 259U) << "the hidden station is left out";
    EXPECT_EQ(namesOf(rows), names(ZKXDataProvider::allRadiosForCountryCode("xt")));
    EXPECT_TRUE(rows.at(258)->subtitleHidden());

    // A row asked for again is the same while its page is kept, and read anew after more pages.
    const auto first = rows.at(0);
    EXPECT_EQ(rows.at(1).get(), rows.at(1).get());
    // Reads the first row of as many further pages as are kept. Together with page 0 that is one
    // too many, so page 0 is dropped and its rows have to be made again.
    for (std::size_t page = 1; page <= ZKIStationRows::kKeptPages; ++page)
        rows.at(page * ZKIStationRows::kPageSize);
    EXPECT_NE(rows.at(0).get(), first.get());
    EXPECT_EQ(rows.at(0)->menuItemName(), "Station 1");

    // The filter and the objects from a row on read the stations of the rows as loaded.
    EXPECT_EQ(namesOf(rows.filtered("CAFE 20")), (Names{"Café 20", "Café 200"}));
    // Of 259 rows, those at 257 and 258 remain. The hidden station has no row, so the positions
    // after it fall one behind the identifiers: row 257 is the first identifier plus 258.
    const auto last = rows.playableObjectsFrom(257);
    ASSERT_EQ(last.size(), 2U);
    EXPECT_EQ(last[0]->objectID(), screenstest::kLongCountryFirstStation + 258);
    EXPECT_EQ(last[1]->title(), "Café 260");
    // The position just past the last row is accepted and gives an empty list.
    EXPECT_TRUE(rows.playableObjectsFrom(259).empty());

    // A station hidden or gone from the catalogue since the load keeps its place and the name its row
    // showed, also when its page is read again, for the filter and the player too, until the list
    // loads again.
    catalogue("UPDATE radio SET hidden = 1 WHERE id = ?", {screenstest::kLongCountryFirstStation});
    catalogue("DELETE FROM radio WHERE id = ?", {screenstest::kLongCountryFirstStation + 1});
    // Pushes page 0 out again, so the names below come from reading the page after the change and
    // not from rows still in memory.
    for (std::size_t page = 1; page <= ZKIStationRows::kKeptPages; ++page)
        rows.at(page * ZKIStationRows::kPageSize);
    EXPECT_EQ(rows.at(0)->menuItemName(), "Station 1");
    EXPECT_EQ(rows.at(1)->menuItemName(), "Station 2");
    EXPECT_EQ(rows.filtered("Station 2").at(0)->menuItemName(), "Station 2");
    EXPECT_EQ(rows.playableObjectsFrom(1).front()->title(), "Station 2");
    // A new load follows the catalogue as it is now: 259 less the two that left is 257, and
    // "Station 3" moves up to the front.
    const auto reloaded = rowsOf(*popular);
    EXPECT_EQ(reloaded.size(), 257U);
    EXPECT_EQ(reloaded.at(0)->menuItemName(), "Station 3");

    // One gone before its row was ever read keeps its place, with no name to show; one added since
    // is not among the rows.
    catalogue("INSERT INTO radios_cities(radio, city) VALUES (?, 205), (?, 205)",
              {screenstest::kLongCountryFirstStation + 2, screenstest::kLongCountryFirstStation + 3});
    const auto city = std::make_shared<ZKIRadiosCityMenuItem>(205, "Boston");
    // Read before the deletion, so the list still has "Station 3" at its place; that name alone is
    // blanked out further down.
    auto expected = names(ZKXDataProvider::allRadiosFromCity(205));
    // No row is read between this load and the deletion below. That is what makes this case differ
    // from the earlier one, where the names had been shown before their stations went.
    const auto boston = rowsOf(*city);
    catalogue("DELETE FROM radio WHERE id = ?", {screenstest::kLongCountryFirstStation + 2});
    catalogue("INSERT INTO radios_cities(radio, city) VALUES (?, 205)",
              {screenstest::kLongCountryFirstStation + 5});
    // The deleted station is expected as an empty name in its old position, so the rows after it
    // do not move up.
    std::replace(expected.begin(), expected.end(), std::string("Station 3"), std::string());
    EXPECT_EQ(namesOf(boston), expected);
    // A new load has the same size by count alone: "Station 3" is gone and "Station 6", added
    // after the first load, has come in.
    EXPECT_EQ(rowsOf(*city).size(), boston.size());
}

TEST_F(ZKIRadioMenuItemsTest, TheStationsNearMeFollowThePosition) {
    // Updates must be started before a position is delivered; the assertion on the next line stops
    // the test if no one took it.
    ZKXLocationManager::sharedManager().startUpdateLocation();
    ASSERT_TRUE(locationProviders().deliver({{48.8566, 2.3522, 10}}));  // Paris
    const auto near = children(*std::make_shared<ZKINearRadiosMenuItem>());
    ASSERT_FALSE(near.empty());
    // The order is compared along with the names. The position is passed as floats here, the
    // precision the provider is asked with for the expected list.
    EXPECT_EQ(names(near), names(ZKXDataProvider::allNearRadios(48.8566F, 2.3522F)));
    EXPECT_EQ(std::static_pointer_cast<ZKIRadioItem>(near.front())->streamableObject()->objectID(),
              ZKXDataProvider::allNearRadios(48.8566F, 2.3522F).front()->objectID());
}

TEST_F(ZKIRadioMenuItemsTest, ThePopularListsAnswerOnTheMainQueueWithTheirSubtitleHiddenOrNothingOnceGone) {
    const auto us = ZKXDataProvider::countryWithCountryCode("us");
    const auto california = ZKXDataProvider::stateById(kCalifornia);
    const std::vector<Item> lists = {std::make_shared<ZKIPopularRadiosMenuItem>(us),
                                     std::make_shared<ZKIPopularRadiosStateMenuItem>(california)};
    // Read straight from the catalogue and matched to the items by index, country first and state
    // second.
    const std::vector<Names> expected = {names(ZKXDataProvider::allRadiosForCountryCode("us")),
                                         names(ZKXDataProvider::allRadiosFromState(kCalifornia))};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(lists[i]->menuItemName());
        lists[i]->setSubtitleHidden(true);
        const auto loaded = load(*lists[i]);
        // These two kinds complete after the call has returned, so an item has to be kept alive
        // until then; the last part of this test lets go of it on purpose.
        EXPECT_FALSE(loaded.answeredAtOnce);
        ASSERT_TRUE(loaded.children);
        EXPECT_EQ(names(*loaded.children), expected[i]);
        for (const auto& row : *loaded.children) {
            EXPECT_TRUE(row->subtitleHidden());
            // Hiding the subtitle also empties its text, so a reader of the row gets "" and not
            // the hidden value.
            EXPECT_EQ(row->menuItemSubTitle(), "");
        }
    }

    // An item let go before the answer hands the completion no rows.
    for (std::size_t i = 0; i < 2; ++i) {
        // Both arms are converted to the base pointer because the conditional operator needs a
        // common type, and pointers to two sibling classes have none.
        Item item = i == 0 ? Item(std::make_shared<ZKIPopularRadiosMenuItem>(us))
                           : Item(std::make_shared<ZKIPopularRadiosStateMenuItem>(california));
        // Stays unset until the completion runs, so an item that never answered fails the check
        // below and is not taken for an answer of 0 rows.
        std::optional<std::size_t> answer;
        item->subMenusWithCompletionBlock(
            [&answer](const ZKIMenuItem::SubMenus& rows) { answer = rows.size(); }, nullptr);
        // Drops the last reference before the run loop turns, so the answer is delivered when the
        // item is already gone. The completion must still be called, or its caller would wait for
        // ever.
        item.reset();
        platform::RunLoop::runUntil([&answer] { return answer.has_value(); },
                                    platform::RunLoop::scaledTimeout(5s));
        EXPECT_EQ(answer, 0U);
    }
}

TEST_F(ZKIRadioMenuItemsTest, ThePopularListOfAStateHoldsAtMost300Stations) {
    // Counted before the insertions, because the catalogue already has stations in California and
    // the total below is based on them.
    const auto before = ZKXDataProvider::allRadiosFromState(kCalifornia).size();
    // A station belongs to a state through its city, so the new stations need a city in California
    // to be counted there.
    catalogue("INSERT INTO city(id, name, state, country) VALUES (9001, 'Big City', ?, ?)",
              {kCalifornia, kUnitedStates});
    // Identifiers 800000 to 800309 make 310 stations, which passes the limit of 300 whatever the
    // catalogue held before.
    for (std::int64_t id = 800000; id < 800310; ++id) {
        catalogue("INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, ?, ?, 'Many FM', 0)",
                  {id, id, kUnitedStates});
        catalogue("INSERT INTO radios_cities(radio, city) VALUES (?, 9001)", {id});
    }
    const auto popular =
        std::make_shared<ZKIPopularRadiosStateMenuItem>(ZKXDataProvider::stateById(kCalifornia));
    // The limit applies to the popular list alone: the same state's full list is checked below to
    // be the earlier count plus 310.
    EXPECT_EQ(children(*popular).size(), ZKIPopularRadiosStateMenuItem::kStationLimit);
    // The state's own list has them all.
    EXPECT_EQ(children(*ZKIRadiosStateMenuItem::createRadiosStateMenuItemWithState(
                           ZKXDataProvider::stateById(kCalifornia)))
                  .size(),
              before + 310);
}

TEST_F(ZKIRadioMenuItemsTest, IdentifiersBeyond32BitsReachTheCatalogueWhole) {
    // 2^32 + 2 would read as the United States' 2 if narrowed to 32 bits.
    constexpr std::int64_t kCountry = (std::int64_t{1} << 32) + 2;
    // This and the next two follow the same pattern, each with a different high bit. Cut to 32
    // bits they would read as 201, 205 and 1; the first two are the catalogue's California and
    // Boston, so a narrowed lookup would find other data and not simply fail.
    constexpr std::int64_t kState = (std::int64_t{1} << 33) + 201;
    constexpr std::int64_t kCity = (std::int64_t{1} << 34) + 205;
    constexpr std::int64_t kStation = (std::int64_t{1} << 35) + 1;
    // The country is marked as using states, so that the menu has its state search and the row at
    // index 4 exists.
    catalogue(
        "INSERT INTO country(id, name, code, use_states, show_in_list) VALUES (?, 'Farland', 'zz', 1, 1)",
        {kCountry});
    catalogue("INSERT INTO state(id, name, country) VALUES (?, 'Far State', ?)", {kState, kCountry});
    catalogue("INSERT INTO city(id, name, state, country) VALUES (?, 'Far City', ?, ?)",
              {kCity, kState, kCountry});
    catalogue("INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, 1, ?, 'Far FM', 0)",
              {kStation, kCountry});
    // The station reaches the city, and through it the state, by this link; the next statement
    // does the same for genre 4, which is Jazz. Without them, the lists below would be empty.
    catalogue("INSERT INTO radios_cities(radio, city) VALUES (?, ?)", {kStation, kCity});
    catalogue("INSERT INTO radios_genres(radio, genre) VALUES (?, 4)", {kStation});
    ZKUDefaults::setDefaultCountryCode(std::string("zz"));
    // The stored state belongs to the new country, so the menu starts with both popular rows and
    // the indices are those of a menu with a state.
    ZKUDefaults::setCurrentStateId(kState);

    const auto rows = children(*radiosMenu());
    ASSERT_GE(rows.size(), 5U);
    EXPECT_EQ(names(children(*rows[0])), Names{"Far FM"});
    EXPECT_EQ(names(children(*rows[1])), Names{"Far FM"});
    EXPECT_EQ(names(children(*rows[2])), Names{"Jazz"});
    // Two loads deep: the first genre of the country, then its stations. The genre row has to pass
    // on both the genre and the large country identifier.
    EXPECT_EQ(names(children(*children(*rows[2]).at(0))), Names{"Far FM"});
    EXPECT_EQ(names(children(*rows[3])), Names{"Far City"});
    const auto city = std::static_pointer_cast<ZKIRadiosCityMenuItem>(children(*rows[3]).at(0));
    // The identifier is checked on the row itself and then through the stations it loads, so a
    // loss on the way in can be told from one in the query.
    EXPECT_EQ(city->cityID(), kCity);
    EXPECT_EQ(names(children(*city)), Names{"Far FM"});
    EXPECT_EQ(names(children(*rows[4])), Names{"Far State"});
    const auto station = std::static_pointer_cast<ZKIRadioItem>(children(*city).at(0));
    // The station's own identifier must come back from the catalogue whole, as the earlier checks
    // compare names alone.
    EXPECT_EQ(station->streamableObject()->objectID(), kStation);
}

TEST_F(ZKIRadioMenuItemsTest, TheRootMenusRadiosIsTheCurrentCountrysRadiosMenu) {
    std::optional<ZKIMenuItem::SubMenus> root;
    // The root menu is a temporary and the run loop is not turned, so its rows have to arrive
    // within the call; the assertion on the next line depends on that.
    ZKILeftMenu().subMenusWithCompletionBlock([&root](const ZKIMenuItem::SubMenus& rows) { root = rows; },
                                              nullptr);
    ASSERT_TRUE(root);
    // Radios is the second row of the root. The cast gives null for another class, which is
    // asserted before the item is used.
    const auto radios = std::dynamic_pointer_cast<ZKIRadioLeftMenuItem>(std::get<Item>(root->at(1)));
    ASSERT_TRUE(radios);
    EXPECT_EQ(radios->menuItemName(), "Radios");
    EXPECT_EQ(radios->menuItemImageResourceName(), "mainMenuRadio");
    EXPECT_TRUE(radios->hasSearchByCountry());
    // The last row is a station list, which the menu has when the searches across countries are
    // on, so this shows the switch taking effect and not just being set.
    EXPECT_EQ(names(children(*radios)).back(), kRadioLists.back());
}

}  // namespace
