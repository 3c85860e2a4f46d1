// The full player's suggestions strip, with the service and the music store on a loopback server and
// stations of a country of the test's own in the catalogue: the request by the item's class, no
// second request for the same item, the stations' fallback (a shared genre, then the country), the
// other items keeping what shows, a late answer for an earlier item dropped, the covers' layout, and
// what a chosen cover does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/player/ZKISuggestionPlayerCollectionViewCell.h"
#include "app/player/ZKISuggestionsPlayerCollectionView.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/FormSheet.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "services/ZKUDefaults.h"
#include "tests/support/Gate.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;
using Object = ZKISuggestionsPlayerCollectionView::Object;

// Drives a real strip against canned answers and reads back the requests it made and the items it
// holds. The fixture puts the strip in a window, adds four stations to the catalogue and points
// the web service at the loopback server; a test then registers answers by path before it hands an
// item over. Most go through reload(), which returns once the run loop is idle, and compare
// shown() with short names such as "p601". The late answer test calls the strip directly, because
// it needs one request still open while the next is made.
constexpr const char* kRadioPodcastsPath = "/api/v2/kestar/radio-podcasts";
constexpr const char* kRelatedPath = "/api/v2/kestar/podcasts/related-podcasts";
constexpr const char* kTopsPath = "/us/rss/topsongs/limit=5/genre=34/json";
// A country of the test's own: its stations are the ones below.
constexpr std::int64_t kCountry = 9001;

// The station is built in memory and does not touch the catalogue, so an id such as 7 can be asked
// about without a row. To take part in the fallback as itself, an id must match one that the
// fixture inserted.
std::shared_ptr<ENTRadio> countryStation(std::int64_t id, std::int64_t country = kCountry) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(id);
    radio->setTitle("Station " + std::to_string(id));
    radio->setCountryID(country);
    return radio;
}

// Without a country the podcast's code stays unset, which the strip must cope with as well as a
// given one such as "fr".
std::shared_ptr<ENTPodcast> countryPodcast(std::int64_t id,
                                           std::optional<std::string> country = std::nullopt) {
    auto show = std::make_shared<ENTPodcast>();
    show->setObjectID(id);
    show->setTitle("Show " + std::to_string(id));
    show->setCountry_code(std::move(country));
    return show;
}

// Starting from an explicit array matters for no ids: the body is then {"podcasts":[]}, a
// successful answer with nothing in it, where a default json value would be written as null.
Answer podcastsAnswer(const std::vector<std::int64_t>& ids) {
    json podcasts = json::array();
    for (const auto id : ids)
        podcasts.push_back({{"podcast_id", id}, {"name", "Podcast " + std::to_string(id)}});
    return Answer::json(json{{"podcasts", podcasts}}.dump());
}

// A chart song of the feed, named `title`.
json feedEntry(const std::string& title) {
    return {{"title", {{"label", title}}},
            {"im:image",
             json::array({{{"label", "a"}}, {{"label", "b"}}, {{"label", "https://img.test/c.png"}}})},
            {"link", json::array({{{"attributes", {{"href", "https://store.test/" + title}}}},
                                  {{"attributes", {{"href", "https://preview.test/" + title + ".m4a"}}}}})}};
}

// The base environment is built before the members and the members before the constructor's body,
// so the server and the service are in place when the strip is made. The members go in reverse
// order, the server last of them.
class ZKISuggestionsPlayerCollectionViewTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    ZKISuggestionsPlayerCollectionViewTest() : ShellEnvironment(ui::Device::phone(375, 667)) {
        // This country shows up twice in the expectations: as the "us" that starts the chart's
        // path, and as the country code of the podcasts found for a station.
        ZKUDefaults::setDefaultCountryCode(std::string("us"));
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        harness().window()->setRootViewController(std::make_shared<ui::ViewController>());
        // The width is what makes five covers fit, 5 x 75 = 375, and the height equals one row, so
        // a sixth cover falls below the visible part.
        strip_ = ZKISuggestionsPlayerCollectionView::make({0, 500, 375, 80});
        strip_->setTestId("strip");
        strip_->setMainDelegate(main_);
        harness().window()->addSubview(strip_);
        harness().settle();
        // 8001 and 8002 share a genre; 8003 has one of its own; 8004 is of another country.
        addStation(8001, 1, 9901);
        addStation(8002, 2, 9901);
        addStation(8003, 3, 9902);
        addStation(8004, 4, 9901, kCountry + 1);
        // Whatever the set-up logged is dropped here, so a test that reads the hits sees those of
        // its own steps.
        callLog().clear();
    }
    // A failed assertion can end the late answer test while its handler still waits, so the gate
    // is opened here, before the server is destroyed. The sheets are dismissed because they are
    // kept outside the fixture and would otherwise be found by the next test.
    ~ZKISuggestionsPlayerCollectionViewTest() override {
        gate_->open();
        ui::FormSheet::dismissAll();
    }

    // A station is two rows, itself and its link to a genre; the link is what lets 8002 find 8001
    // through 9901. A failed insert leaves this helper and marks the test as failed, but the
    // constructor goes on.
    void addStation(std::int64_t id, std::int64_t ord, std::int64_t genre, std::int64_t country = kCountry) {
        auto& db = ZKXDatabaseWrapper::sharedInstance();
        ASSERT_TRUE(
            db.executeUpdate("INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, ?, ?, ?, 0)",
                             {id, ord, country, "Station " + std::to_string(id)}));
        ASSERT_TRUE(db.executeUpdate("INSERT INTO radios_genres(radio, genre) VALUES (?, ?)", {id, genre}));
    }

    // Asks for `item`'s suggestions and waits until every answer has come.
    void reload(const Object& item) {
        strip_->reloadWithStreamableObject(item);
        // Waiting for idle rather than for one answer also covers the fallback, which starts only
        // after the service has answered. The settling that follows lays out the cells, which taps
        // and frame checks need.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
        harness().settle();
    }
    // The suggestions shown, as "<class initial><id>": r station, p podcast, s song (by title).
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (const auto& item : strip_->data()) {
            if (std::dynamic_pointer_cast<ENTRadio>(item)) {
                // A missing id reads as "r-1", so it shows up as a plain mismatch in the
                // comparison instead of an exception.
                names.push_back("r" + std::to_string(item->objectID().value_or(-1)));
            } else if (std::dynamic_pointer_cast<ENTPodcast>(item)) {
                names.push_back("p" + std::to_string(item->objectID().value_or(-1)));
            } else {
                names.push_back("s " + item->title().value_or(""));
            }
        }
        return names;
    }

    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    // Shared, because the server's handler keeps its own copy and may still be waiting on it when
    // the test's body has ended.
    std::shared_ptr<zkxtest::Gate> gate_ = std::make_shared<zkxtest::Gate>();
    std::shared_ptr<app::test::FakeMainViewController> main_ =
        std::make_shared<app::test::FakeMainViewController>();
    std::shared_ptr<ZKISuggestionsPlayerCollectionView> strip_;
};

// All three paths are answered throughout, so a request sent to the wrong one would still succeed;
// the recorded path and parameter are what tell the cases apart.
TEST_F(ZKISuggestionsPlayerCollectionViewTest, EachKindOfItemAsksForItsOwnSuggestions) {
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({601, 602}));
    server_.on("GET", kRelatedPath, podcastsAnswer({701}));
    server_.on("GET", kTopsPath, Answer::json(json{{"feed", {{"entry", {feedEntry("Hit")}}}}}.dump()));
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(11);
    // The episode's own id is 11 and its podcast's is 500. The expected podcast_id of 500 shows
    // that the parent is asked about, not the episode.
    episode->setParentPodcast(countryPodcast(500, "fr"));
    auto chartSong = std::make_shared<ENTMusic>();
    chartSong->setObjectID(4242);
    struct Case {
        const char* item;
        Object object;
        const char* path;
        std::pair<const char*, std::string> parameter;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"station", countryStation(7), kRadioPodcastsPath, {"radio_id", "7"}, {"p601", "p602"}},
        {"episode: its podcast's", episode, kRelatedPath, {"podcast_id", "500"}, {"p701"}},
        {"podcast", countryPodcast(501, "fr"), kRelatedPath, {"podcast_id", "501"}, {"p701"}},
        {"chart song", chartSong, kTopsPath, {"", ""}, {"s Hit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Forgetting the earlier requests lets the count of one below stand for this case alone.
        server_.clearRequests();
        reload(c.object);
        EXPECT_EQ(strip_->object(), c.object);
        const auto requests = server_.requests();
        ASSERT_EQ(requests.size(), 1U);
        EXPECT_EQ(requests[0].path, c.path);
        // The chart song's case has an empty parameter name, since its request is told by the path
        // alone.
        if (*c.parameter.first) {
            EXPECT_EQ(requests[0].param(c.parameter.first), c.parameter.second);
        }
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(strip_->numberOfItems(0), static_cast<int>(c.shown.size()));
    }
    // The station's podcasts carry the user's country; the related ones their podcast's.
    server_.clearRequests();
    reload(countryStation(8));
    EXPECT_EQ(std::dynamic_pointer_cast<ENTPodcast>(strip_->data()[0])->country_code(), "us");
}

// Two separate objects with id 7 make one request, so items are compared by class and id, not by
// pointer. A podcast with the same 7 is another item and asks again.
TEST_F(ZKISuggestionsPlayerCollectionViewTest, TheSameItemAsksOnceAndAnotherClassOfTheSameIdAsksAgain) {
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({601}));
    server_.on("GET", kRelatedPath, podcastsAnswer({701}));
    reload(countryStation(7));
    reload(countryStation(7));
    EXPECT_EQ(server_.requests().size(), 1U);
    reload(countryPodcast(7));
    EXPECT_EQ(server_.requestsTo(kRelatedPath).size(), 1U);
    EXPECT_EQ(shown(), std::vector<std::string>{"p701"});
}

TEST_F(ZKISuggestionsPlayerCollectionViewTest,
       AStationWithoutPodcastsShowsItsCountrysStationsOfItsGenreElseItsCountrys) {
    struct Case {
        const char* why;
        Answer answer;
        std::int64_t station;
        std::vector<std::string> shown;
    };
    // Station 8002 shares genre 9901 with 8001 and 8004, but 8004 is of country 9002, and the
    // station itself is left out, so 8001 remains. Station 8003 is alone in 9902, so the country's
    // list is taken instead, and there the station itself is included.
    const Case cases[] = {
        {"no podcasts, a genre shared", podcastsAnswer({}), 8002, {"r8001"}},
        {"failed, a genre shared", Answer::json("{}", 500), 8001, {"r8002"}},
        {"no podcasts, no genre shared: the country's first",
         podcastsAnswer({}),
         8003,
         {"r8001", "r8002", "r8003"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The later answer for a path replaces the earlier one. The station differs from case to
        // case as well, or the strip would not ask again.
        server_.on("GET", kRadioPodcastsPath, c.answer);
        reload(countryStation(c.station));
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(ZKISuggestionsPlayerCollectionViewTest, OtherItemsWithoutSuggestionsKeepWhatShows) {
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({601}));
    server_.on("GET", kRelatedPath, podcastsAnswer({}));
    server_.on("GET", kTopsPath, Answer::json(R"({"feed":{"entry":[]}})"));
    // Fills the strip first, so that there is something to keep; an empty strip would not show
    // whether the old covers stayed.
    reload(countryStation(7));
    auto chartSong = std::make_shared<ENTMusic>();
    chartSong->setObjectID(4242);
    // A null item is allowed: it becomes the strip's object and leaves the covers alone, just like
    // the two items whose answers are empty.
    const Object items[] = {chartSong, countryPodcast(501), nullptr};
    for (const auto& item : items) {
        reload(item);
        EXPECT_EQ(strip_->object(), item);
        EXPECT_EQ(shown(), std::vector<std::string>{"p601"});
    }
}

TEST_F(ZKISuggestionsPlayerCollectionViewTest, ALateAnswerForAnEarlierItemIsDropped) {
    // The chart's answer leaves the music store only once the gate opens, after the station's.
    server_.on("GET", kTopsPath, [gate = gate_](const zkxtest::RecordedRequest&) {
        gate->wait();
        return Answer::json(json{{"feed", {{"entry", {feedEntry("Hit")}}}}}.dump());
    });
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({608}));
    auto chartSong = std::make_shared<ENTMusic>();
    chartSong->setObjectID(4242);
    // Not through reload(), which waits for idle and would time out here while the gate holds the
    // chart's answer back.
    strip_->reloadWithStreamableObject(chartSong);
    // Once the server has the chart's request, it is surely the earlier of the two, and its answer
    // is still to come when the station takes over.
    ASSERT_TRUE(server_.waitForRequests(1, platform::RunLoop::scaledTimeout(20s)));
    strip_->reloadWithStreamableObject(countryStation(8));
    // Waits for the first covers instead of idle, as the chart's request stays open until the gate
    // does.
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !strip_->data().empty(); },
                                            platform::RunLoop::scaledTimeout(20s)));
    EXPECT_EQ(shown(), std::vector<std::string>{"p608"});
    // Now the chart's answer arrives with "Hit" for an item that is no longer the strip's object.
    // Had it been applied, shown() would read "s Hit" after the run loop went idle.
    gate_->open();
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
    EXPECT_EQ(shown(), std::vector<std::string>{"p608"});
}

TEST_F(ZKISuggestionsPlayerCollectionViewTest, FiveCoversFillTheRow) {
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({601, 602, 603, 604, 605, 606}));
    reload(countryStation(7));
    // Covers are 74 wide with a gap of 1, so the fifth starts at 300 and ends at 374. A sixth in
    // the same row would end at 449, beyond the strip's 375.
    EXPECT_EQ(strip_->cellForItem({0, 0})->frame(), (ui::Rect{0, 0, 74, 80}));
    EXPECT_EQ(strip_->cellForItem({0, 4})->frame(), (ui::Rect{4 * 75, 0, 74, 80}));
    // The sixth starts the next row, out of sight until scrolled to.
    EXPECT_EQ(strip_->layout()->frameForItem({0, 5}), (ui::Rect{0, 80, 74, 80}));
    const auto cover = harness().viewAs<ui::ImageView>("strip.item.0.coverImageView");
    // The canned podcasts carry no image, so the cover stays on the placeholder.
    EXPECT_EQ(cover->image().name(), ZKISuggestionsPlayerCollectionView::kPlaceholderImage);
}

TEST_F(ZKISuggestionsPlayerCollectionViewTest, AChosenPodcastOpensItsEpisodesAndAnythingElsePlays) {
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({}));
    server_.on("GET", "/api/v2/kestar/podcasts/podcast-episodes", Answer::json(R"({"episodes":[]})"));
    // Nothing to choose yet: the first cover is nothing.
    strip_->selectFirstObject();
    EXPECT_TRUE(main_->calls().empty());

    // With no podcasts, station 8002 falls back to 8001, which gives a strip of exactly one
    // station to tap.
    reload(countryStation(8002));
    harness().tap("strip.item.0");
    EXPECT_EQ(app::test::sentHits(callLog()), std::vector<app::test::TrackerHit>{app::test::event(
                                                  "PLAYER", "DETAIL", "CLICKED_SUGGESTIONS")});
    ASSERT_EQ(main_->operations(), std::vector<std::string>{"streamableObjectSelected"});
    EXPECT_EQ(main_->calls()[0].objects.at(0)->objectID(), 8001);
    EXPECT_EQ(main_->calls()[0].label, nullptr);
    // Index 1 is past the single cover, and the unchanged call count shows that it is ignored.
    strip_->cellDidSelectAtIndex(1);
    EXPECT_EQ(main_->calls().size(), 1U);

    // Cleared so that the last check can show that choosing the podcast did not also ask the main
    // controller to play it.
    main_->clear();
    server_.on("GET", kRadioPodcastsPath, podcastsAnswer({601}));
    // Another station than 8002 is needed: the same item would not be asked about again and the
    // new answer would go unused.
    reload(countryStation(7));
    strip_->selectFirstObject();
    // The clock is virtual, so the sheet's presentation finishes only when the test moves the time
    // on.
    harness().advance(ui::FormSheet::kAnimationDuration);
    const auto sheets = ui::FormSheet::presentedSheets();
    ASSERT_EQ(sheets.size(), 1U);
    const auto episodes = std::dynamic_pointer_cast<ZKIPodcastEpisodesViewController>(sheets[0]->content());
    ASSERT_TRUE(episodes);
    EXPECT_EQ(episodes->podcastMenuItem()->podcast()->objectID(), 601);
    // The strip hands its own main delegate on to the episode list, so an episode chosen there
    // reaches the same controller.
    EXPECT_EQ(episodes->listViewController()->contentDelegate(), main_);
    EXPECT_TRUE(main_->calls().empty());
}

}  // namespace
