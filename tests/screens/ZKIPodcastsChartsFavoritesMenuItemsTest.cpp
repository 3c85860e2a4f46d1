// The podcasts, charts and favourites branches: what each asks of its service (a loopback server) or
// of the favourites, the rows it makes, its names, descriptions, screen names, promotion row and
// empty messages, and the failures passed on as they came, which the list screen shows by code.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/Storyboard.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/ZKITopMenuItem.h"
#include "screens/menu/charts/ZKI2015TopMenuItem.h"
#include "screens/menu/charts/ZKILocalArtistsTopMenuItem.h"
#include "screens/menu/charts/ZKIMostPlayedTopMenuItem.h"
#include "screens/menu/charts/ZKINewSongsTopMenuItem.h"
#include "screens/menu/charts/ZKITodayTopMenuItem.h"
#include "screens/menu/charts/ZKITopsMenuItem.h"
#include "screens/menu/favorites/ZKIFavoriteLeftMenuItem.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Item = std::shared_ptr<ZKIMenuItem>;
using Names = std::vector<std::string>;

// Both tests that load podcasts register their answers under this path, and the first also reads
// the recorded requests back by it.
constexpr const char* kPodcastsPath = "/api/v2/kestar/podcasts/tops";

// Builds the body the four service charts are answered with. For {"Un", "Deux"} it gives positions
// 1 and 2 and the artists "Artist of Un" and "Artist of Deux"; the subtitle check in the chart
// test depends on that prefix.
json chart(const Names& names) {
    json tops = json::array();
    int position = 1;
    for (const auto& name : names)
        tops.push_back(
            {{"name", name}, {"artist_display_name", "Artist of " + name}, {"position", position++}});
    return {{"tops", tops}};
}

// Builds a body in the shape of the public song feed, where a text is wrapped in an object under
// "label" and the rows sit in feed.entry. An entry has three images and two links, the store page
// first and the preview second, and the order of both arrays is part of the shape.
json feed(const Names& titles) {
    json entries = json::array();
    for (const auto& title : titles) {
        entries.push_back(
            {{"title", {{"label", title}}},
             {"im:artist", {{"label", "Artist of " + title}}},
             {"im:image", json::array({{{"label", "a"}}, {{"label", "b"}}, {{"label", "c"}}})},
             {"link", json::array({{{"attributes", {{"href", "https://store.test/" + title}}}},
                                   {{"attributes", {{"href", "https://preview.test/" + title}}}}})}});
    }
    return {{"feed", {{"entry", entries}}}};
}

// A fresh fixture is made for each test, so the server starts with no routes and no recorded
// requests, and the request counts below can be exact.
class ZKIPodcastsChartsFavoritesMenuItemsTest : public ::testing::Test,
                                                protected app::test::ScreensEnvironment {
protected:
    // This body runs after the base classes and the server members are built. The code stored here
    // is what the tests later expect as the country_code parameter and as the "fr" at the start of
    // the song feed's path.
    ZKIPodcastsChartsFavoritesMenuItemsTest() { ZKUDefaults::setDefaultCountryCode(std::string("fr")); }

    // Records one load. An answer with no rows leaves children set but empty, while a failure
    // leaves it unset and fills error, so the two cannot be confused.
    struct Load {
        int calls = 0;
        bool answeredAtOnce = false;
        std::optional<std::vector<Item>> children;
        std::optional<platform::Error> error;

        // A load that failed gives an empty list here, so a comparison of names fails with a
        // readable difference instead of throwing. The temporary made by value_or lives for the
        // whole loop because the range-for holds on to it.
        Names names() const {
            Names names;
            for (const auto& child : children.value_or(std::vector<Item>{}))
                names.push_back(child->menuItemName());
            return names;
        }
    };
    // Loads the item's children and waits for the answer, and for anything after it.
    static Load load(ZKIMenuItem& item) {
        // Both callbacks write into this local by reference, which is why the function waits for
        // the answer and then for the run loop to go idle before it returns.
        Load load;
        item.subMenusWithCompletionBlock(
            [&load](const ZKIMenuItem::SubMenus& subMenus) {
                ++load.calls;
                // Setting the optional before the loop marks an empty answer as an answer. It also
                // drops the rows of an earlier call, so a repeated completion would show in the
                // call count and not as doubled rows.
                load.children.emplace();
                // An entry that holds something other than a menu item makes std::get throw, so
                // the test fails at once instead of leaving the row out.
                for (const auto& subMenu : subMenus) load.children->push_back(std::get<Item>(subMenu));
            },
            [&load](const platform::Error& error) {
                // A failure counts as an answer too: it ends the wait below, and a completion
                // followed by an error would give two calls.
                ++load.calls;
                load.error = error;
            });
        // This has to be read before the run loop turns. A count above zero here means that the
        // callback ran inside the call itself, as it does for lists that need no request.
        load.answeredAtOnce = load.calls > 0;
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return load.calls > 0; },
                                                platform::RunLoop::scaledTimeout(20s)));
        // The wait above stops at the first callback, so this second run gives a late duplicate
        // the chance to arrive before the count is checked.
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
        EXPECT_EQ(load.calls, 1);
        return load;
    }

    // The server is declared before the service because the service is built from it. Members are
    // destroyed in reverse order, so the service is gone before its server stops.
    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
};

TEST_F(ZKIPodcastsChartsFavoritesMenuItemsTest, PodcastsOfTheCountryInOrderWithoutThoseLackingAnIdentifier) {
    // The second entry has no podcast_id and must be dropped without shifting or losing its
    // neighbours. The third has no artist_name and must still become a row.
    server_.on("GET", kPodcastsPath, zkxtest::Answer::json(R"({"tops":[
        {"podcast_id":7,"name":"Morning Show","artist_name":"Radio One","position":1},
        {"name":"No Identifier","position":2},
        {"podcast_id":9,"name":"Evening Talk","position":3}]})"));
    ZKIPodcastsLeftMenuItem podcasts;
    EXPECT_EQ(podcasts.menuItemName(), "Podcasts");
    EXPECT_TRUE(podcasts.hasSearch());
    EXPECT_EQ(podcasts.screenName(), "MENU_PODCAST");
    EXPECT_EQ(podcasts.contentDescription(), "Top Podcasts in " + podcasts.countryName());
    // Without this check the description above could match as "Top Podcasts in " with nothing
    // after it, since both sides take the name from the same item.
    EXPECT_FALSE(podcasts.countryName().empty());
    EXPECT_EQ(podcasts.accessoryKind(), ZKIMenuItem::kDisclosureIndicator);

    const auto loaded = load(podcasts);
    EXPECT_FALSE(loaded.answeredAtOnce);
    EXPECT_EQ(loaded.names(), (Names{"Morning Show", "Evening Talk"}));
    for (const auto& child : loaded.children.value())
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKIPodcastMenuItem>(child));
    auto requests = server_.requestsTo(kPodcastsPath);
    ASSERT_EQ(requests.size(), 1U);
    // The whole parameter map is compared, so an extra parameter fails as surely as a wrong
    // country.
    EXPECT_EQ(requests[0].params, (std::multimap<std::string, std::string>{{"country_code", "fr"}}));

    // A chosen country's podcasts.
    auto germany = std::make_shared<ENTCountry>();
    germany->countryCode = "de";
    germany->name = "Germany";
    // A country handed to the constructor takes the place of the default one, which is still "fr"
    // at this point.
    ZKIPodcastsLeftMenuItem chosen(germany);
    EXPECT_EQ(chosen.contentDescription(), "Top Podcasts in Germany");
    // The rows are not looked at because the server gives the same body as before; what matters is
    // the request. The recorded requests add up over the test, so this one is the second, at index
    // 1.
    load(chosen);
    requests = server_.requestsTo(kPodcastsPath);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].params, (std::multimap<std::string, std::string>{{"country_code", "de"}}));
}

TEST_F(ZKIPodcastsChartsFavoritesMenuItemsTest, TheChartsRootListsTheFiveChartsInOrder) {
    ZKITopsMenuItem tops;
    EXPECT_EQ(tops.menuItemName(), "Tops");
    EXPECT_FALSE(tops.hasSearch());
    EXPECT_FALSE(tops.recommendKestarTops());
    EXPECT_EQ(tops.screenName(), "MENU_TOPS");
    EXPECT_EQ(tops.contentDescription(), "Songs selling the most today in " + tops.countryName());
    const auto loaded = load(tops);
    // No route is registered in this test, and the five rows are there before the call returns.
    EXPECT_TRUE(loaded.answeredAtOnce);
    EXPECT_EQ(loaded.names(), (Names{"Today's Top", "Last year Top", "Most played on radios",
                                     "New songs on Top", "Local artists Top"}));

    // The entries are matched to the rows by position, so they must stay in the order of the names
    // checked above. The description is a prefix that the country's name is added to.
    const struct {
        const char* screen;
        const char* description;
    } expected[] = {{"MENU_TOPS - TODAY", "Today's Top - "},
                    {"MENU_TOPS - 2015", "Last year Top - "},
                    {"MENU_TOPS - MOST PLAYED ON RADIOS", "Most played on radios - "},
                    {"MENU_TOPS - NEW SONGS", "New songs on Top - "},
                    {"MENU_TOPS - LOCAL ARTISTS", "Local artists Top - "}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& chart = loaded.children->at(i);
        SCOPED_TRACE(chart->menuItemName());
        // The promotion row belongs to the five charts and not to their root, for which the same
        // call gave false above.
        EXPECT_TRUE(chart->recommendKestarTops());
        EXPECT_FALSE(chart->hasSearch());
        EXPECT_EQ(chart->screenName(), expected[i].screen);
        EXPECT_EQ(chart->contentDescription(), expected[i].description + chart->countryName());
    }
}

TEST_F(ZKIPodcastsChartsFavoritesMenuItemsTest, EachChartAsksItsClientAndMakesSongRowsInOrder) {
    // Country, song limit and genre are part of the path here and not parameters, so a chart
    // asking with other values would not reach this answer.
    server_.on("GET", "/fr/rss/topsongs/limit=50/genre=34/json",
               zkxtest::Answer::json(feed({"Un", "Deux"}).dump()));
    // These four share one body format and one kind of request. Today's Top reads the feed format
    // from another path, so it is loaded on its own below.
    const struct {
        Item item;
        const char* path;
    } charts[] = {
        {std::make_shared<ZKI2015TopMenuItem>(), "/api/v2/kestar/charts/last-year-top"},
        {std::make_shared<ZKIMostPlayedTopMenuItem>(), "/api/v2/kestar/charts/most-played-on-radio"},
        {std::make_shared<ZKINewSongsTopMenuItem>(), "/api/v2/kestar/charts/new-songs"},
        {std::make_shared<ZKILocalArtistsTopMenuItem>(), "/api/v2/kestar/charts/local-artists-top"}};
    for (const auto& c : charts)
        server_.on("GET", c.path, zkxtest::Answer::json(chart({"Un", "Deux"}).dump()));

    // Today's Top: the public feed of genre 34, 50 songs.
    ZKITodayTopMenuItem today;
    auto loaded = load(today);
    EXPECT_EQ(loaded.names(), (Names{"Un", "Deux"}));
    EXPECT_EQ(server_.requestsTo("/fr/rss/topsongs/limit=50/genre=34/json").size(), 1U);

    for (const auto& c : charts) {
        SCOPED_TRACE(c.path);
        loaded = load(*c.item);
        EXPECT_EQ(loaded.names(), (Names{"Un", "Deux"}));
        // The cast tests the kind of the row and gives null for another class, so it is asserted
        // before the subtitle is read.
        const auto song = std::dynamic_pointer_cast<ZKITopMenuItem>(loaded.children->at(0));
        ASSERT_TRUE(song);
        EXPECT_EQ(song->menuItemSubTitle(), "Artist of Un");
        const auto requests = server_.requestsTo(c.path);
        // Each chart has its own path, so its count starts from zero although the loads share one
        // server. Exactly one request shows that the item asked once and that no other chart used
        // its path.
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].params, (std::multimap<std::string, std::string>{{"country_code", "fr"}}));
    }
}

TEST_F(ZKIPodcastsChartsFavoritesMenuItemsTest, FailuresReachTheListScreenWithTheirCodes) {
    const auto list = std::dynamic_pointer_cast<ZKIListViewController>(
        ui::Storyboard::named("Main_iPhone")->instantiate(ZKIListViewController::kSceneIdentifier));
    harness().window()->setRootViewController(list);
    harness().settle();
    // Opens an item on the one shared list screen and returns the error text shown. Later calls
    // start from the state the earlier one left, so an error that was not replaced would show up
    // as the wrong text.
    auto shown = [&](const Item& item) {
        list->openMenuItem(item);
        harness().advance(ui::TableView::kRowAnimationDuration);
        // The spinner stops for a failure as well as for rows, so this wait does not depend on how
        // the load ends.
        EXPECT_TRUE(
            platform::RunLoop::runUntil([&] { return !list->loadingActivityIndicator()->isAnimating(); },
                                        platform::RunLoop::scaledTimeout(20s)));
        harness().settle();
        EXPECT_TRUE(list->currentCells().empty()) << "an error is never a list";
        // A missing error view gives a plain string that no expectation matches, so the failure
        // says what happened and the label is not looked up.
        return list->errorView() ? harness().viewAs<ui::Label>("networkError.networkErrorLabel")->text()
                                 : std::string("no error view");
    };

    // An empty podcast chart, an empty song chart, a podcast without episodes, a failed request.
    server_.on("GET", kPodcastsPath, zkxtest::Answer::json(R"({"tops":[]})"));
    EXPECT_EQ(shown(std::make_shared<ZKIPodcastsLeftMenuItem>()),
              "There are no Podcasts available for this country");
    // This body has no "tops" key at all, and it is reported in the same way as a chart without
    // songs.
    server_.on("GET", "/api/v2/kestar/charts/new-songs", zkxtest::Answer::json("{}"));
    EXPECT_EQ(shown(std::make_shared<ZKINewSongsTopMenuItem>()), "No itunes Info");
    server_.on("GET", "/api/v2/kestar/podcasts/podcast-episodes",
               zkxtest::Answer::json(R"({"episodes":[]})"));
    // The podcast is made by hand with an identifier and a title, so opening it leads straight to
    // the episodes request without loading a podcast chart first.
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(5);
    podcast->setTitle("Quiet");
    EXPECT_EQ(shown(ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast)),
              "There are no episodes available for this podcast");
    // The same path was answered with an empty chart above. This answer has to take over from it,
    // or the text would again be the one for a country without podcasts.
    server_.on("GET", kPodcastsPath, zkxtest::Answer::text("down", 500));
    EXPECT_EQ(shown(std::make_shared<ZKIPodcastsLeftMenuItem>()), "Network Error");
}

TEST_F(ZKIPodcastsChartsFavoritesMenuItemsTest, FavouritesListTheManagersEntriesNewestFirstOrTheirEmptyText) {
    ZKIFavoriteLeftMenuItem favorites;
    EXPECT_EQ(favorites.menuItemName(), "Favorites");
    EXPECT_EQ(favorites.contentDescription(), "Favorites");
    EXPECT_EQ(favorites.screenName(), "MENU_FAVORITES");
    EXPECT_FALSE(favorites.hasSearch());
    auto loaded = load(favorites);
    EXPECT_TRUE(loaded.answeredAtOnce);
    EXPECT_EQ(loaded.names(), (Names{"Radios", "Podcasts", "Tops"}));

    // Matched by position to Radios, Podcasts and Tops.
    const struct {
        const char* screen;
        const char* empty;
    } lists[] = {{"MENU_FAVORITE_RADIOS", "There are no Radios added to your Favorites"},
                 {"MENU_FAVORITE_PODCASTS", "There are no Podcasts added to your Favorites"},
                 {"MENU_FAVORITE_TOPS", "There are no Tops added to your Favorites"}};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        const auto& list = loaded.children->at(i);
        SCOPED_TRACE(list->menuItemName());
        EXPECT_TRUE(list->hasSearch());
        EXPECT_FALSE(list->recommendKestarTops());
        EXPECT_EQ(list->contentDescription(), list->menuItemName());
        EXPECT_EQ(list->screenName(), lists[i].screen);
        EXPECT_EQ(list->emptyMessage(), lists[i].empty);
        // Nothing has been added yet. An empty list still arrives as a completed answer and not as
        // an error; its text comes from the item's own emptyMessage.
        const auto empty = load(*list);
        EXPECT_TRUE(empty.answeredAtOnce);
        EXPECT_TRUE(empty.children->empty());
    }

    const auto manager = ZKUFavoritesManager::sharedManager();
    // Two stations of the packaged catalogue, the older one first.
    const auto older = ZKXDataProvider::radioWithID(11);
    const auto newer = ZKXDataProvider::radioWithID(12);
    ASSERT_TRUE(older && newer);
    // Station 11 is added before 12, the opposite of the order expected below, so a list in order
    // of insertion would fail.
    manager->addToFavorite(older, ZKUFavoritesManager::Synchronise::No);
    manager->addToFavorite(newer, ZKUFavoritesManager::Synchronise::No);
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(31);
    podcast->setTitle("Kept Show");
    manager->addToFavorite(podcast, ZKUFavoritesManager::Synchronise::No);
    auto song = std::make_shared<ENTMusic>();
    song->setObjectID(41);
    song->setTitle("Kept Song");
    song->setStreamURL("https://preview.test/kept.m4a");
    manager->addToFavorite(song, ZKUFavoritesManager::Synchronise::No);

    // This is the Radios item that was loaded while empty, so the test also shows that an item
    // reads the favourites again on a later load. The old value of loaded, which owns the item, is
    // replaced after load returns.
    loaded = load(*loaded.children->at(0));
    EXPECT_EQ(loaded.names(), (Names{newer->title().value(), older->title().value()}));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIRadioItem>(loaded.children->at(0)));
    EXPECT_FALSE(loaded.children->at(0)->subtitleHidden());
    // Built directly and not taken from the Favorites menu. With four favourites of three kinds
    // stored, a single name shows that the list keeps to its own kind.
    ZKIPodcastFavoriteMenuItem podcasts;
    loaded = load(podcasts);
    EXPECT_EQ(loaded.names(), Names{"Kept Show"});
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIPodcastMenuItem>(loaded.children->at(0)));
    ZKITopFavoriteMenuItem songs;
    loaded = load(songs);
    EXPECT_EQ(loaded.names(), Names{"Kept Song"});
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKITopMenuItem>(loaded.children->at(0)));
}

}  // namespace
