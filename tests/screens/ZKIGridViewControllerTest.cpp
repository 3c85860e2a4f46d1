// The home screen: its tabs from the cached list or the built-in one, the refresh of that list from
// the service behind its 30-second and daily gates (a loopback server, the virtual clock), bad
// answers and bad caches that change nothing, the stored tab, the reload of one tab by its model's
// kind, and the current state kept in step with the position.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ads/CacheManager.h"
#include "ads/CacheObject.h"
#include "kit/OrbelinColors.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/View.h"
#include "screens/home/ZKIGridViewController.h"
#include "services/ZKUDefaults.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;

constexpr const char* kTabsPath = "/api/v2/kestar/home-tabs";
const std::vector<std::string> kBuiltInTitles = {"Recents", "Favorites", "Top", "Near me"};
// The second tab has a built-in key but a name of its own, so the title shown proves to come from
// the service and not from the key.
const json kServiceTabs = json::parse(R"([
    {"key": "NEWS", "name": "News", "list": [{"radio": 5}]},
    {"key": "RECENTS", "name": "Latest", "list": []}])");

class ZKIGridViewControllerTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The device is a parameter for the tablet's tests. The server is a member and so already
    // exists when its answers are set here. By default it registers the device and sends no tabs,
    // which leaves a test with the built-in ones unless it says otherwise.
    explicit ZKIGridViewControllerTest(ui::Device device = ui::Device::phone(375, 667))
        : ScreensEnvironment(device) {
        server_.on("POST", "/api/v2/kestar/accounts/register-device",
                   Answer::json(R"({"error_code":0,"device_token":"device"})"));
        answerTabs(Answer::json(R"({"error_code":0})"));
        // The pages' stations show their placeholder: no artwork is fetched from outside.
        zkxtest::execute(zkxtest::workingCatalogue(), "UPDATE radio SET image_url = NULL");
    }

    // A later answer takes the place of the earlier one, so a test can change what the next
    // refresh receives.
    void answerTabs(Answer answer) { server_.on("POST", kTabsPath, std::move(answer)); }
    std::size_t tabRequests() const { return server_.requestsTo(kTabsPath).size(); }
    // Lets the requests in flight be answered and their answers handled.
    static void settleRequests() {
        // The requests travel over a real loopback connection, so this waits in real time and
        // fails if the loop is still busy at the end.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
    }

    // A new home screen of `storyboard` as the window's root, as at a start of the application; its
    // first refresh of the tab list answered.
    std::shared_ptr<ZKIGridViewController> start(const std::string& storyboard = "Main_iPhone") {
        // Becoming the window's root is what loads the screen and sends its first request. A test
        // that wants a certain answer, cache or stored tab must therefore set it before calling
        // this.
        auto home = std::dynamic_pointer_cast<ZKIGridViewController>(
            ui::Storyboard::named(storyboard)->instantiate(ZKIGridViewController::kSceneIdentifier));
        harness().window()->setRootViewController(home);
        harness().settle();
        settleRequests();
        return home;
    }
    // The application becomes active `seconds` later.
    void activateAfter(double seconds) {
        // The clock moves first, so the screen sees the full interval when the notification makes
        // it consider a refresh.
        harness().advance(seconds);
        platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification);
        settleRequests();
    }

    static std::vector<std::string> keys(const ZKIGridViewController& home) {
        std::vector<std::string> keys;
        // A model may have no key; the placeholder keeps the list in step with the tabs.
        for (const auto& model : home.tabModels()) keys.push_back(model->key().value_or("(none)"));
        return keys;
    }
    static std::filesystem::path cacheFile() { return platform::Paths::caches() / CacheManager::kFileName; }
    static void writeCacheFile(const std::string& bytes) {
        // The directory may not exist yet at this point. The stream is a temporary, closed at the
        // end of its statement, so the bytes are in the file when the function returns.
        std::filesystem::create_directories(cacheFile().parent_path());
        std::ofstream(cacheFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    // Read from the same clock the harness moves, so the times the screen stores can be compared
    // exactly.
    static double now() { return platform::Clock::current()->wallSecondsSince1970(); }

    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    // Declared after the server it points the application to, and so undone before the server
    // stops.
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
};

TEST_F(ZKIGridViewControllerTest, AnEmptyCacheGivesTheFourBuiltInTabsWithTopShownFirst) {
    const auto home = start();
    EXPECT_EQ(home->view()->testId(), "home");
    EXPECT_EQ(home->tabTitles(), kBuiltInTitles);
    EXPECT_EQ(keys(*home), (std::vector<std::string>{"RECENTS", "FAVORITES", "COUNTRY_TOP", "NEAR_ME"}));
    // With no tab stored, the country top is chosen by its key, although it is third in the list.
    EXPECT_EQ(home->selectedIndex(), 2);
    EXPECT_TRUE(harness().view("home.COUNTRY_TOP")->window());
    EXPECT_EQ(home->pages().size(), 4U);
    for (std::size_t i = 0; i < home->pages().size(); ++i) {
        EXPECT_EQ(home->pages()[i]->tabModel(), home->tabModels()[i]);
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKITabListCollectionViewController_iPhone>(home->pages()[i]));
    }
    // The phone's tab bar: bold grey titles at 16 points, the others faded, a red indicator.
    EXPECT_EQ(home->style().tabTitleFont, (ui::Font{"Quicksand-Bold", 16}));
    EXPECT_EQ(home->style().selectedTabTitleFont, (ui::Font{"Quicksand-Bold", 16}));
    EXPECT_EQ(home->style().selectedTabTitleColor, OrbelinColors::mainGrayColor());
    EXPECT_EQ(home->style().tabTitleAlpha, 0.6);
    EXPECT_EQ(home->style().indicatorColor, OrbelinColors::mainRedColor());
    EXPECT_EQ(home->style().indicatorLineHeight, 2);

    // The service was asked once, and its answer without tabs stored nothing.
    EXPECT_EQ(tabRequests(), 1U);
    const auto request = json::parse(server_.requestsTo(kTabsPath).at(0).body);
    EXPECT_EQ(request["device_token"], "device");
    // The time is kept for downloads alone; an answer without tabs leaves it unset, so the daily
    // gate stays open.
    EXPECT_EQ(ZKUDefaults::getTabModelRequestTimestamp(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(cacheFile()));
}

TEST_F(ZKIGridViewControllerTest, TheServiceIsAskedAtMostOnceIn30SecondsAndOnlyADayAfterADownload) {
    // Set before the start, because the start itself sends the first request.
    answerTabs(Answer::json(json{{"tabs", kServiceTabs}}.dump()));
    const auto home = start();
    // The clock does not move while the requests are answered, so this is also the exact time
    // stored for the download.
    const double downloaded = now();
    EXPECT_EQ(tabRequests(), 1U);
    EXPECT_EQ(ZKUDefaults::getTabModelRequestTimestamp(), downloaded);
    EXPECT_EQ(CacheManager::getTabModelsInfo(), kServiceTabs);
    EXPECT_EQ(home->tabTitles(), (std::vector<std::string>{"News", "Latest"}));
    EXPECT_EQ(home->lastHomeRequest(), downloaded);

    struct Step {
        double after;
        std::size_t requests;
        bool passedTheFirstGate;
    };
    // Two gates in a row: more than 30 s since the last refresh, then more than 86400 s since the
    // download. At 41 s the first opens and the second holds; 86359 s later it is exactly a day,
    // and the second still holds. Half a second on, the first is shut again by the refresh just
    // tried. After 30 s more, 30.5 s and 86430.5 s have passed, and the service is asked.
    const Step steps[] = {
        {20, 1, false},                        // 20 s after the last refresh
        {10, 1, false},                        // 30 s: not more than 30
        {11, 1, true},                         // 41 s: the day since the download has not passed
        {86400 - 41, 1, true},                 // a day: not more than a day
        {0.5, 1, false},       {30, 2, true},  // asked: the answer is a new download
    };
    double last = home->lastHomeRequest();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        activateAfter(step.after);
        EXPECT_EQ(tabRequests(), step.requests);
        // The time of the last refresh moves as soon as the first gate is passed, even if the
        // daily gate then stops the request.
        if (step.passedTheFirstGate) last = now();
        EXPECT_EQ(home->lastHomeRequest(), last);
    }
}

TEST_F(ZKIGridViewControllerTest, AFailedRequestABadAnswerOrAListTheCacheRefusesChangesNothing) {
    struct Case {
        const char* name;
        Answer answer;
    };
    // The first body would be a good list, so the status 500 alone must rule it out. The null name
    // gets as far as the cache, which cannot store it.
    const Case cases[] = {
        {"a server error", Answer::json(R"({"tabs":[{"key":"X","name":"X","list":[]}]})", 500)},
        {"no tabs", Answer::json(R"({"error_code":0})")},
        {"tabs that are no list", Answer::json(R"({"tabs":{"key":"X"}})")},
        {"a list with a null", Answer::json(R"({"tabs":[{"key":"X","name":null,"list":[]}]})")},
        {"no JSON", Answer::text("<html>busy</html>")},
    };
    const auto home = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerTabs(c.answer);
        const auto before = tabRequests();
        // 31 s opens the first gate; the daily one is open because no case leaves a download time
        // behind.
        activateAfter(31);
        // Asked again, since nothing was downloaded; the built-in tabs stand.
        EXPECT_EQ(tabRequests(), before + 1);
        EXPECT_EQ(home->tabTitles(), kBuiltInTitles);
        EXPECT_EQ(ZKUDefaults::getTabModelRequestTimestamp(), std::nullopt);
        // A refused list must not leave a half-written file either, or the next start would read
        // it.
        EXPECT_FALSE(std::filesystem::exists(cacheFile()));
    }
}

TEST_F(ZKIGridViewControllerTest, ACacheThatIsNoArrayOrNoFileGivesTheBuiltInTabsAndADownloadRewritesIt) {
    // The first is no property list at all; the second is a proper one that holds a dictionary
    // where the array of tabs belongs.
    const std::string cases[] = {
        "this is no property list",
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>kTabModelsInfokey</key>)"
        R"(<dict><key>key</key><string>NEWS</string></dict></dict></plist>)",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        writeCacheFile(bytes);
        // A new manager made after the file is written, so that it reads these bytes and not what
        // an earlier case left in memory.
        CacheManager::ScopedSharedManagerForTesting fresh{nullptr};
        // The first refresh gets no tabs, so the bad file is still in place when the titles are
        // checked.
        answerTabs(Answer::json(R"({"error_code":0})"));
        const auto home = start();
        EXPECT_EQ(home->tabTitles(), kBuiltInTitles);

        // The next download (a day later) replaces what the file held.
        answerTabs(Answer::json(json{{"tabs", kServiceTabs}}.dump()));
        // 31 s are enough here: nothing has been downloaded in this case, so the daily gate does
        // not hold the request back.
        activateAfter(31);
        EXPECT_EQ(home->tabTitles(), (std::vector<std::string>{"News", "Latest"}));
        // Read through a cache object of its own, which shows that the list reached the file and
        // not just the shared manager's memory.
        EXPECT_EQ(CacheObject(CacheManager::kFileName).getObjectForKey(CacheManager::kTabModelsInfoKey),
                  kServiceTabs);
        // Without this the next case would find a download made moments ago, and the daily gate
        // would stop its request.
        ZKUDefaults::setTabModelRequestTimestamp(std::nullopt);
    }
}

TEST_F(ZKIGridViewControllerTest, EntriesMakeTabsOfTheirKindAndAnEmptyListNoTabAtAll) {
    // The setter returns an error, so false means stored. Of the five elements the plain text
    // makes no tab. A key that is no text counts as no key, and a name that is no text becomes an
    // empty title, so four tabs remain.
    ASSERT_FALSE(CacheManager::setTabModelsInfo(json::parse(R"([
        "no entry", {"key": "recents", "name": "lower case", "list": [{"radio": 1}]},
        {"name": "No key"}, {"key": 7, "name": ["no text"]}, {"key": "NEAR_ME", "name": "Close by"}])")));
    const auto home = start();
    EXPECT_EQ(home->tabTitles(), (std::vector<std::string>{"lower case", "No key", "", "Close by"}));
    EXPECT_EQ(keys(*home), (std::vector<std::string>{"recents", "(none)", "(none)", "NEAR_ME"}));
    const auto custom = std::dynamic_pointer_cast<ZKICustomTabModel>(home->tabModels()[0]);
    ASSERT_TRUE(custom);
    // The list is handed to the custom tab unchanged; its stations are looked up when the content
    // is asked for.
    EXPECT_EQ(custom->objects(), json::parse(R"([{"radio": 1}])"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKICustomTabModel>(home->tabModels()[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKINearMeTabModel>(home->tabModels()[3]));

    // A download of an empty list leaves no tab until the next one.
    answerTabs(Answer::json(R"({"tabs":[]})"));
    activateAfter(31);
    // An empty list is still a list: it is stored and shown as it is, and the built-in tabs do not
    // come back as they do when the cache holds nothing usable.
    EXPECT_TRUE(home->tabTitles().empty());
    EXPECT_TRUE(home->pages().empty());
    // It counts as a download too, so the service is not asked again for a day.
    EXPECT_TRUE(ZKUDefaults::getTabModelRequestTimestamp());
}

TEST_F(ZKIGridViewControllerTest, TheStoredTabIsShownFirstAndSettlingOnAPageStoresItsKey) {
    struct Case {
        std::optional<std::string> stored;
        int selected;
    };
    // A stored key that matches no tab gives the first one, and "near_me" shows that case matters.
    // The country top at 2 is chosen when nothing at all is stored.
    const Case cases[] = {
        {"NEAR_ME", 3}, {"RECENTS", 0}, {"near_me", 0}, {"NOT_A_TAB", 0}, {std::nullopt, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        ZKUDefaults::setTabModelKey(c.stored);
        EXPECT_EQ(start()->selectedIndex(), c.selected);
    }

    ZKUDefaults::setTabModelKey(std::nullopt);
    auto home = start();
    // Three pages of 375 points each bring the pager to the fourth tab.
    harness().scroll("tabPager.pages", {375 * 3, 0});
    EXPECT_EQ(home->selectedIndex(), 3);
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "NEAR_ME");
    harness().tap("tabPager.tab.1");
    // A tap on a title stores the key just as scrolling does.
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "FAVORITES");
    // The next start shows that tab first.
    home = start();
    EXPECT_EQ(home->selectedIndex(), 1);
    EXPECT_TRUE(harness().view("home.FAVORITES")->window());

    // A tab without key is not remembered.
    ASSERT_FALSE(CacheManager::setTabModelsInfo(json::parse(R"([{"name": "A"}, {"name": "B"}])")));
    // Rebuilds the tabs from the cache in the screen that is already up, without a new start.
    home->reloadTabsInfo();
    harness().tap("tabPager.tab.1");
    EXPECT_EQ(home->selectedIndex(), 1);
    // The second tab is selected, but having no key it leaves the earlier choice stored.
    EXPECT_EQ(ZKUDefaults::getTabModelKey(), "FAVORITES");
}

TEST_F(ZKIGridViewControllerTest, AReloadOfAKindReachesTheFirstPageOfThatKindOnly) {
    ASSERT_FALSE(CacheManager::setTabModelsInfo(json::parse(R"([
        {"key": "FAVORITES", "name": "F1"}, {"key": "FAVORITES", "name": "F2"}, {"key": "NEWS", "name": "N"}])")));
    const auto home = start();
    // Counts by position in the pager, so the two pages of the same kind can be told apart.
    const auto reloads = [&] {
        std::vector<int> counts;
        for (const auto& page : home->pages()) counts.push_back(page->contentReloads());
        return counts;
    };
    // Loading a page's view loads its content once; the page beyond the neighbours is not loaded.
    EXPECT_EQ(reloads(), (std::vector<int>{1, 1, 0}));
    // The kind is the model's class, which F1 and F2 share; the search ends at the first match, so
    // F2 stays at 1.
    home->updateCollectionView<ZKIFavoritesTabModel>();
    EXPECT_EQ(reloads(), (std::vector<int>{2, 1, 0}));
    // No page of that kind: nothing reloads.
    home->updateCollectionView<ZKIRecentsTabModel>();
    home->reloadCountryTop();
    EXPECT_EQ(reloads(), (std::vector<int>{2, 1, 0}));
}

TEST_F(ZKIGridViewControllerTest, TheMainDelegateReachesEveryPageAndOnlyItsImplementedEpisodesOperation) {
    const auto home = start();
    const auto main = std::make_shared<app::test::FakeMainViewController>();
    home->setMainDelegate(main);
    for (const auto& page : home->pages()) {
        EXPECT_EQ(page->mainDelegate(), main);
        // The home screen stays the delegate of its pages; the main controller is handed to them
        // besides.
        EXPECT_EQ(page->delegate(), home);
    }
    // The rebuilt pages get it too.
    home->reloadTabsInfo();
    EXPECT_EQ(home->pages().at(0)->mainDelegate(), main);

    const auto podcast = std::make_shared<ENTPodcast>();
    home->openPodcastEpisodesList(podcast);
    ASSERT_EQ(main->operations(), std::vector<std::string>{"openListPodcastEpisodes"});
    EXPECT_EQ(main->calls().at(0).podcast, podcast);

    // A main controller that implements none of the optional operations: the home screen must ask
    // before it calls, and then do nothing.
    const auto bare =
        std::make_shared<app::test::FakeMainViewController>(app::test::FakeMainViewController::Selectors{});
    home->setMainDelegate(bare);
    home->openPodcastEpisodesList(podcast);
    EXPECT_TRUE(bare->operations().empty());
}

class ZKIGridViewControllerTabletTest : public ZKIGridViewControllerTest {
protected:
    ZKIGridViewControllerTabletTest() : ZKIGridViewControllerTest(ui::Device::tablet()) {}
};

TEST_F(ZKIGridViewControllerTabletTest, TheTabletsScreenHasItsOwnPagesAndLargerTitlesOverAThickerLine) {
    const auto home = start("Main_iPad");
    // The storyboard decides the class: the same scene identifier gives the tablet's subclass
    // here.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIGridViewController_iPad>(home));
    EXPECT_EQ(home->tabTitles(), kBuiltInTitles);
    for (const auto& page : home->pages())
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKITabListCollectionViewController_iPad>(page));
    EXPECT_EQ(home->style().tabTitleFont, (ui::Font{"Quicksand-Bold", 25}));
    EXPECT_EQ(home->style().indicatorLineHeight, 5);
    EXPECT_EQ(home->style().indicatorColor, OrbelinColors::mainRedColor());
}

// ---- The current state ------------------------------------------------------------------------

class ZKIGridViewControllerStateTest : public ZKIGridViewControllerTest {
protected:
    static constexpr std::int64_t kCalifornia = 201;

    // The state is inserted without coordinates; the city linked to it is what puts it near Paris.
    // Country 3 is France, so it is a foreign state for the default country set below. The screen
    // starts last, when the catalogue and the country are in place.
    ZKIGridViewControllerStateTest() {
        // A state of another country, near Paris.
        zkxtest::execute(zkxtest::workingCatalogue(),
                         "INSERT INTO state(id, name, country) VALUES (90301, 'Ile-de-France', 3);"
                         "INSERT INTO city(id, name, state, latitude, longitude) "
                         "VALUES (90301, 'Paris', 90301, 48.8566, 2.3522);");
        ZKUDefaults::setDefaultCountryCode(std::string("us"));
        home_ = start();
    }

    // The country top is the third built-in tab. Its count already includes the load at the start,
    // so the tests compare it with an earlier reading.
    int topReloads() const { return home_->pages().at(2)->contentReloads(); }
    // The device's first position: its notification reaches the home screen.
    void locate(double latitude, double longitude) {
        ZKXLocationManager::sharedManager().startUpdateLocation();
        ASSERT_TRUE(locationProviders().deliver({{latitude, longitude, 10}}));
        // The nearest state is looked up after the position has arrived, so the stored state is
        // settled when this returns.
        settleRequests();
    }

    std::shared_ptr<ZKIGridViewController> home_;
};

TEST_F(ZKIGridViewControllerStateTest, WithoutAPositionOnlyACountryChangeReloadsTheTopTab) {
    const int before = topReloads();
    home_->locationDidChange();
    EXPECT_EQ(topReloads(), before);
    // The same country is stored again: the setting of it is what the screen hears, and one reload
    // follows even though the value is unchanged.
    ZKUDefaults::setDefaultCountryCode(std::string("us"));
    EXPECT_EQ(topReloads(), before + 1);
    EXPECT_EQ(ZKUDefaults::currentStateId(), std::nullopt);
}

TEST_F(ZKIGridViewControllerStateTest, ThePositionStoresTheNearestStateOfTheCountryAndKeepsItWhenFoundAgain) {
    const int before = topReloads();
    locate(37.77, -122.42);  // San Francisco
    EXPECT_EQ(ZKUDefaults::currentStateId(), kCalifornia);
    EXPECT_EQ(topReloads(), before + 1);

    home_->locationDidChange();
    settleRequests();
    EXPECT_EQ(ZKUDefaults::currentStateId(), kCalifornia);
    // Finding the same state again still reloads the tab once more, so the count does not tell
    // whether the state changed.
    EXPECT_EQ(topReloads(), before + 2);
}

TEST_F(ZKIGridViewControllerStateTest, ANearestStateOfAnotherCountryClearsTheStoredOne) {
    ZKUDefaults::setCurrentStateId(kCalifornia);
    const int before = topReloads();
    locate(48.85, 2.35);  // Paris
    // The nearest state is sought in the whole catalogue and then checked against the country:
    // with the United States as default, Paris clears the state and does not pick the nearest
    // American one.
    EXPECT_EQ(ZKUDefaults::currentStateId(), std::nullopt);
    EXPECT_EQ(topReloads(), before + 1);
}

TEST_F(ZKIGridViewControllerStateTest, ACountryWithoutStatesClearsAStoredState) {
    struct Step {
        std::optional<std::int64_t> stored;
        bool countryChange;
        int reloads;
    };
    // A position reloads the tab when there was a stored state to clear. A change of country
    // reloads it in either case, and once: clearing the state adds no second reload, so the last
    // step expects 1 and not 2.
    const Step steps[] = {
        {kCalifornia, false, 1},  // a position: the state goes, the top tab reloads
        {std::nullopt, false, 0},
        {std::nullopt, true, 1},
        {kCalifornia, true, 1},
    };
    // Done before the loop, so the reload it causes falls outside the counts compared in the
    // steps.
    ZKUDefaults::setDefaultCountryCode(std::string("gb"));
    for (const auto& step : steps) {
        ZKUDefaults::setCurrentStateId(step.stored);
        const int before = topReloads();
        if (step.countryChange) {
            home_->defaultCountryDidChange();
        } else {
            home_->locationDidChange();
        }
        // Checked without waiting: in a country without states there is nothing to look up, so
        // both calls finish their work before they return.
        EXPECT_EQ(ZKUDefaults::currentStateId(), std::nullopt);
        EXPECT_EQ(topReloads(), before + step.reloads);
    }
}

}  // namespace
