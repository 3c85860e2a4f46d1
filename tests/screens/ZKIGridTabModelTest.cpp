// The home tab models over the packaged catalogue: the kinds the tab list's keys give, the recents
// and favourites with their deletion after "Delete?", the country top through the stored state
// (and its answers that a newer request outdates), near me from the device's or the service's
// position or its error after 15 s, and the service's own lists.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "screens/home/ZKIGridTabModel.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Ids = std::vector<std::int64_t>;

// The packaged catalogue: the United States (browsed by states), its first station by ord (WNYC),
// California and its first station; France, Iceland (no stations).
using screenstest::kCalifornia;
using screenstest::kGrooveSalad;
using screenstest::kKexp;
using screenstest::kUnitedStates;
using screenstest::kWnyc;

class ZKIGridTabModelTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The tests start in the United States; those about the country top set another country where
    // they need it.
    ZKIGridTabModelTest() { ZKUDefaults::setDefaultCountryCode(std::string("us")); }

    // Runs statements on the working catalogue (made from the packaged one first).
    static void catalogue(const std::string& sql, const ZKXDatabaseArguments& arguments = {}) {
        zkxtest::execute(zkxtest::workingCatalogue(), sql, arguments);
    }
    // `count` visible stations of the United States from id `firstId`, after every packaged one by
    // ord, in `city` when given.
    static void addStations(std::int64_t firstId, int count,
                            std::optional<std::int64_t> city = std::nullopt) {
        // The recursion yields i = 0, 1, ... up to count - 1. With 3 stations from id 7000 that
        // makes ids 7000 to 7002 with ords 1000 to 1002. The row 0 comes before the limit is
        // tested, so a count of 0 would still add one station.
        const std::string numbers =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) ";
        catalogue(numbers +
                      "INSERT INTO radio(id, ord, country, name, hidden) SELECT ? + i, 1000 + i, ?, 'Added ' "
                      "|| i, 0 FROM n",
                  {count, firstId, kUnitedStates});
        // The same numbers are generated again, so the links meet exactly the ids inserted above.
        if (city)
            catalogue(numbers + "INSERT INTO radios_cities(radio, city) SELECT ? + i, ? FROM n",
                      {count, firstId, *city});
    }

    // Held by a shared pointer that both callbacks copy: an answer may come after ask() has
    // returned, and may be followed by another.
    struct Answers {
        std::vector<ZKIGridTabModel::Content> contents;
        int errors = 0;
    };
    // Asks the model for its content and lets the answer (and anything after it) arrive.
    static std::shared_ptr<Answers> ask(ZKIGridTabModel& model, bool wait = true) {
        auto answers = std::make_shared<Answers>();
        model.contentWithCompletionBlock(
            [answers](const ZKIGridTabModel::Content& content) { answers->contents.push_back(content); },
            [answers] { ++answers->errors; });
        // Without the wait the caller sees what had arrived when the request returned, or moves
        // the clock itself before looking.
        if (wait) settle(*answers);
        return answers;
    }
    // Waits for a total of `contents` answers, counted from the first, or for an error, then runs
    // the loop dry so that a surplus answer is counted too. A timeout is not reported here; the
    // callers' checks on the counts catch it.
    static void settle(const Answers& answers, std::size_t contents = 1) {
        platform::RunLoop::runUntil([&] { return answers.contents.size() >= contents || answers.errors > 0; },
                                    platform::RunLoop::scaledTimeout(10s));
        platform::RunLoop::runUntilIdle();
    }
    static Ids ids(const ZKIGridTabModel::Content& content) {
        Ids ids;
        // An object without an id becomes -1 instead of being left out, so the positions and the
        // length still match the content.
        for (const auto& object : content) ids.push_back(object->objectID().value_or(-1));
        return ids;
    }
    // The first object's id; -1 for an empty content.
    static std::int64_t first(const ZKIGridTabModel::Content& content) {
        return content.empty() ? -1 : content.front()->objectID().value_or(-1);
    }
    // Built through the factory, so the key picks the class as it does for the real tab list. The
    // key doubles as the name, which is why a test can expect it as the title.
    static std::shared_ptr<ZKIGridTabModel> model(const char* key) {
        return ZKIGridTabModel::modelFromInfo({{"key", key}, {"name", key}, {"list", json::array()}});
    }
    // The device's position, as the location manager hands it on.
    void locate(double latitude, double longitude) {
        // Updating is started first, so that the position delivered next has someone waiting for
        // it. A failed assertion leaves this helper but not the test that called it.
        ZKXLocationManager::sharedManager().startUpdateLocation();
        ASSERT_TRUE(locationProviders().deliver({{latitude, longitude, 10}}));
    }
};

TEST_F(ZKIGridTabModelTest, KeysGiveTheirKindsAndEachKindItsDeletionAndErrorText) {
    struct Case {
        const char* key;
        bool isCustom;
        bool canDelete;
        const char* error;
    };
    // The four upper-case keys have classes of their own; whatever else comes, even the same word
    // in lower case, is a custom tab that cannot delete.
    const Case cases[] = {
        {"RECENTS", false, true, "There are no Radios or Podcasts added to your Recents"},
        {"FAVORITES", false, true, "There are no Radios or Podcasts added to your Favorites"},
        {"COUNTRY_TOP", false, false, "Error"},
        {"NEAR_ME", false, false,
         "Turn on Location Services in your desktop's privacy settings and allow Orbelin to use your "
         "location to find the radios near you."},
        {"recents", true, false, "Error"},  // case matters
        {"NEWS", true, false, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto tab = model(c.key);
        EXPECT_EQ(dynamic_cast<ZKICustomTabModel*>(tab.get()) != nullptr, c.isCustom);
        EXPECT_EQ(tab->canDelete(), c.canDelete);
        EXPECT_EQ(tab->errorMessage(), c.error);
        EXPECT_EQ(tab->tabTitle(), c.key);
    }
    // With a position, the near-me tab's trouble is no longer the permission.
    locate(37.77, -122.42);
    // The text depends on whether a position is known at the time of asking, not on the key alone.
    EXPECT_EQ(model("NEAR_ME")->errorMessage(), "Error");
}

TEST_F(ZKIGridTabModelTest, RecentsAndFavouritesAnswerAtOnceNewestFirst) {
    const auto favorites = ZKUFavoritesManager::sharedManager();
    for (const auto id : {kWnyc, kGrooveSalad}) {
        const auto radio = ZKXDataProvider::radioWithID(id);
        favorites->addToRecents(radio);
        favorites->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
        // The second between the two additions gives them different times; without it "newest
        // first" would have nothing to go by.
        harness().advance(1);
    }
    for (const char* key : {"RECENTS", "FAVORITES"}) {
        SCOPED_TRACE(key);
        // No waiting: these two lists have to answer before the request returns, which is why the
        // content is checked at once.
        const auto answers = ask(*model(key), false);
        ASSERT_EQ(answers->contents.size(), 1U);
        EXPECT_EQ(ids(answers->contents[0]), (Ids{kGrooveSalad, kWnyc}));
    }
}

TEST_F(ZKIGridTabModelTest, DeletingAsksFirstAndOnlyYesRemoves) {
    const auto favorites = ZKUFavoritesManager::sharedManager();
    const auto radio = ZKXDataProvider::radioWithID(kWnyc);
    favorites->addToRecents(radio);
    favorites->addToFavorite(radio, ZKUFavoritesManager::Synchronise::No);
    // One counter serves both notifications, so a deletion that also announced a change of the
    // other list would be counted as 2 and fail.
    int notifications = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto favoriteToken =
        center.addObserver(ZKUFavoritesManager::kFavoriteNotification, [&](const auto&) { ++notifications; });
    const auto recentToken =
        center.addObserver(ZKUFavoritesManager::kRecentNotification, [&](const auto&) { ++notifications; });

    for (const char* key : {"FAVORITES", "RECENTS"}) {
        SCOPED_TRACE(key);
        const auto tab = std::dynamic_pointer_cast<ZKIDeletingTabModel>(model(key));
        ASSERT_TRUE(tab);
        // The key is turned into a string because == on two character pointers would compare
        // addresses.
        const auto isListed = [&] {
            return std::string(key) == "FAVORITES" ? favorites->isFavorite(radio)
                                                   : favorites->isRecent(radio);
        };
        // "No" is tried first, while the station is still listed, so that "Yes" has something to
        // remove. The button's index is also the expected number of notifications: 0 for "No", 1
        // for "Yes".
        for (const int button : {0, 1}) {
            notifications = 0;
            tab->deleteObject(radio);
            EXPECT_EQ(tab->objToDelete(), radio);
            const auto alert = harness().alert();
            EXPECT_EQ(alert.view().title(), "");
            EXPECT_EQ(alert.view().message(), "Delete?");
            EXPECT_EQ(alert.view().buttonTitle(0), "No");
            EXPECT_EQ(alert.view().buttonTitle(1), "Yes");
            alert.tap(button);
            harness().settle();
            // The object waits in the model while the alert is up and is let go after either
            // answer.
            EXPECT_EQ(tab->objToDelete(), nullptr);
            EXPECT_EQ(isListed(), button == 0);
            EXPECT_EQ(notifications, button);
        }
    }
}

TEST_F(ZKIGridTabModelTest, TheTopIsTheStoredStatesElseTheCountrysFirst61Stations) {
    // Seventy stations for the state and seventy for the country alone, both more than 61, so that
    // the limit shows in both lists. Their ords start at 1000, which leaves the packaged stations
    // at the head.
    addStations(5000, 70, kCalifornia);
    addStations(6000, 70);
    // A state without stations, and one of another country.
    catalogue("INSERT INTO state(id, name, country) VALUES (90210, 'Texas', 2), (90301, 'Ile-de-France', 3)");
    struct Case {
        const char* name;
        const char* country;
        std::optional<std::int64_t> state;
        std::optional<std::int64_t> first;  // none: the error callback
        std::size_t count;
    };
    // A stored state counts when it belongs to the country and has stations; otherwise the
    // country's own list is shown. France has 8 stations, fewer than the limit, and shows them
    // although California is stored. Iceland has none, and there the error callback takes the
    // place of an empty content.
    const Case cases[] = {
        {"a state of the country", "us", kCalifornia, kGrooveSalad, 61},
        {"no stored state", "us", std::nullopt, kWnyc, 61},
        {"a state without stations", "us", 90210, kWnyc, 61},
        {"a state of another country", "us", 90301, kWnyc, 61},
        {"a country without states", "fr", kCalifornia, std::nullopt, 8},
        {"a country without stations", "is", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZKUDefaults::setDefaultCountryCode(std::string(c.country));
        ZKUDefaults::setCurrentStateId(c.state);
        // The model is a temporary that lives until ask() returns, which is after the answer
        // because ask() waits.
        const auto answers = ask(*model("COUNTRY_TOP"));
        if (c.count == 0) {
            EXPECT_EQ(answers->errors, 1);
            EXPECT_TRUE(answers->contents.empty());
            continue;
        }
        EXPECT_EQ(answers->errors, 0);
        ASSERT_EQ(answers->contents.size(), 1U);
        EXPECT_EQ(answers->contents[0].size(), c.count);
        if (c.first) {
            EXPECT_EQ(first(answers->contents[0]), *c.first);
        }
    }
    // The state's list is the state's alone.
    ZKUDefaults::setDefaultCountryCode(std::string("us"));
    ZKUDefaults::setCurrentStateId(kCalifornia);
    const auto state = ask(*model("COUNTRY_TOP"));
    ASSERT_EQ(state->contents.size(), 1U);
    // WNYC heads the country's list, so it would turn up here if the two lists were mixed.
    for (const auto& radio : state->contents[0]) EXPECT_NE(radio->objectID(), kWnyc);
}

TEST_F(ZKIGridTabModelTest, ATopAnswerOutdatedByANewerRequestIsDropped) {
    ZKUDefaults::setCurrentStateId(kCalifornia);
    const auto tab = model("COUNTRY_TOP");
    // Nothing runs the loop between the two requests, so the first one's answer is still on its
    // way when the second is made of the same model.
    const auto outdated = ask(*tab, false);
    // The state changes and the tab asks again before the first answer came.
    ZKUDefaults::setCurrentStateId(std::nullopt);
    const auto current = ask(*tab);
    // Gives the outdated answer a last chance to arrive. It must bring neither content nor an
    // error, since a late error would cover the list already shown.
    platform::RunLoop::runUntilIdle();
    EXPECT_TRUE(outdated->contents.empty());
    EXPECT_EQ(outdated->errors, 0);
    ASSERT_EQ(current->contents.size(), 1U);
    // WNYC is the country's first station. Groove Salad here would mean that the answer for
    // California had won.
    EXPECT_EQ(first(current->contents[0]), kWnyc);
}

TEST_F(ZKIGridTabModelTest, NearMeShowsThe61NearestToTheDevice) {
    catalogue("INSERT INTO city(id, name, latitude, longitude, country) VALUES (90400, 'Midway', 10, 10, 2)");
    // All 200 stand at the very position delivered below, so they outnumber the limit of 61 and no
    // packaged station can be nearer.
    addStations(7000, 200, 90400);
    locate(10, 10);
    const auto answers = ask(*model("NEAR_ME"));
    ASSERT_EQ(answers->contents.size(), 1U);
    EXPECT_EQ(answers->contents[0].size(), 61U);
    // The added stations start at id 7000; a smaller id would be a packaged station from farther
    // away.
    for (const auto id : ids(answers->contents[0])) EXPECT_GE(id, 7000);
}

TEST_F(ZKIGridTabModelTest, NearMeWithoutAPositionFailsAfter15Seconds) {
    const auto tab = std::dynamic_pointer_cast<ZKINearMeTabModel>(model("NEAR_ME"));
    const auto answers = ask(*tab, false);
    // 14.9 s is just inside the limit, and 0.2 s more makes 15.1 s, just past it.
    harness().advance(14.9);
    EXPECT_EQ(answers->errors, 0);
    harness().advance(0.2);
    EXPECT_EQ(answers->errors, 1);
    EXPECT_TRUE(answers->contents.empty());
    EXPECT_FALSE(tab->success());
    // No position was found by any means, so the text still speaks of the permission and not of a
    // plain error.
    EXPECT_EQ(tab->errorMessage(),
              "Turn on Location Services in your desktop's privacy settings and allow Orbelin to use your "
              "location to find the radios near you.");

    // A request made again starts its own 15 seconds.
    const auto again = ask(*tab, false);
    // This is 10 s into the second request but 25.1 s after the first, so a limit still counted
    // from the first would have run out.
    harness().advance(10);
    EXPECT_EQ(again->errors, 0);
}

TEST_F(ZKIGridTabModelTest, NearMeFallsBackOnTheServicesPositionAndADeviceFixReplacesIt) {
    catalogue("INSERT INTO city(id, name, latitude, longitude, country) VALUES (90400, 'Midway', 10, 10, 2)");
    addStations(7000, 3, 90400);
    // The service's position is given once as a number and once as text; both forms have to be
    // understood.
    ZKXDataProvider::setLatitudeFromGeolocationService(10.0);
    ZKXDataProvider::setLongitudeFromGeolocationService("10");
    const auto tab = std::dynamic_pointer_cast<ZKINearMeTabModel>(model("NEAR_ME"));
    const auto answers = ask(*tab, false);
    // The service's position is a fallback: it is used when the 15 seconds for the device have
    // passed, and then counts as a success.
    harness().advance(15.1);
    settle(*answers);
    ASSERT_EQ(answers->contents.size(), 1U);
    EXPECT_EQ(first(answers->contents[0]), 7000);
    EXPECT_TRUE(tab->success());

    locate(37.77, -122.42);  // San Francisco
    // Nobody asks again: the device's position brings a second content through the callbacks of
    // the first request, hence the wait for a total of 2.
    settle(*answers, 2);
    ASSERT_EQ(answers->contents.size(), 2U);
    EXPECT_EQ(first(answers->contents[1]), kGrooveSalad);
    EXPECT_EQ(answers->errors, 0);
}

TEST_F(ZKIGridTabModelTest, AServiceListKeepsItsOrderAndDuplicatesAndDropsWhatNamesNoStation) {
    const json podcast = {{"podcast_id", 77}, {"name", "Fixture Talk"}};
    struct Case {
        const char* name;
        json list;
        Ids ids;
    };
    // A station is looked up by id, so an unknown one falls out, while a podcast is taken from its
    // own dictionary and needs no lookup. Text, fractions, booleans and numbers beyond a signed
    // 64-bit integer are no ids: 18446744073709551615 is 2^64 - 1 and would wrap to -1. One bad
    // value must not cost the others their place.
    const Case cases[] = {
        {"a station, a podcast, an unknown station",
         json::array({{{"radio", kKexp}}, {{"podcast", podcast}}, {{"radio", 99999}}}),
         {kKexp, 77}},
        {"order and duplicates kept",
         json::array({{{"radio", kKexp}}, {{"radio", kWnyc}}, {{"radio", kKexp}}}),
         {kKexp, kWnyc, kKexp}},
        // Were the text joined to the others, no station would come at all.
        {"values that are no whole numbers",
         json::array({{{"radio", "18) OR (1=1"}},
                      {{"radio", 21.5}},
                      {{"radio", true}},
                      {{"radio", kWnyc}},
                      {{"radio", 18446744073709551615ULL}}}),
         {kWnyc}},
        {"elements that name nothing", json::array({json::object(), 5, {{"podcast", "no dictionary"}}}), {}},
        {"no list", json(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tab = std::make_shared<ZKICustomTabModel>("News", "NEWS", c.list);
        const auto answers = ask(*tab);
        // A list that leaves nothing to show, or is missing, is an empty content and not an error,
        // unlike the country top without stations.
        EXPECT_EQ(answers->errors, 0);
        ASSERT_EQ(answers->contents.size(), 1U);
        EXPECT_EQ(ids(answers->contents[0]), c.ids);
    }
    const auto tab =
        std::make_shared<ZKICustomTabModel>("News", "NEWS", json::array({{{"podcast", podcast}}}));
    const auto answers = ask(*tab);
    ASSERT_EQ(answers->contents.size(), 1U);
    const auto shown = std::dynamic_pointer_cast<ENTPodcast>(answers->contents[0].at(0));
    ASSERT_TRUE(shown);
    // The title comes from the dictionary's "name".
    EXPECT_EQ(shown->title(), "Fixture Talk");
}

}  // namespace
