/*
 * Checks how song charts are read from two sources, the store's RSS feed and the service's own
 * chart API, and which requests go out for them. The ChartEntries tests call the static converters
 * directly on JSON, without a server. The ChartClientsTest tests set answers on a test HTTPS
 * server, start a request, pump the run loop until a block fires, and then compare the songs, the
 * error and the recorded requests. Results can be read only after that wait, and a late second
 * call shows up only once the loop has gone idle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "services/ZKXChartSongs.h"
#include "services/ZKXItunesTopsDataProvider.h"
#include "services/ZKXOBTopsDataProvider.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;
using Songs = std::vector<std::shared_ptr<ENTMusic>>;

// A feed entry as the store writes it: three images, the store page and the preview.
json feedEntry(const std::string& title, const std::string& id) {
    // Title and id are pasted into the text unescaped, so a quote or backslash in either makes
    // parse() throw. The id appears both as im:id and inside the URLs: a case that changes im:id
    // alone leaves the old number in the URLs.
    return json::parse(R"({
        "title": {"label": ")" +
                       title + R"("},
        "im:artist": {"label": "Artist of )" +
                       title + R"("},
        "im:image": [{"label": "https://img.test/55x55bb.png"}, {"label": "https://img.test/60x60bb.png"},
                     {"label": "https://img.test/)" +
                       id + R"(/170x170bb.png"}],
        "id": {"label": "https://store.test/song/)" +
                       id + R"(", "attributes": {"im:id": ")" + id + R"("}},
        "link": [{"attributes": {"rel": "alternate", "href": "https://store.test/song/)" +
                       id + R"("}},
                 {"attributes": {"rel": "enclosure", "href": "https://preview.test/)" +
                       id + R"(.m4a"}}]
    })");
}

Answer feedOf(const std::vector<json>& entries) {
    return Answer::json(json{{"feed", {{"entry", entries}}}}.dump());
}

// Flattens a song into one line, so that a single comparison covers all eight fields. An unset
// field shows as "-" and an empty string as nothing between the bars, which keeps the two apart in
// the expected texts.
std::string describe(const ENTMusic& song) {
    auto text = [](const std::optional<std::string>& value) { return value ? *value : "-"; };
    return text(song.title()) + " | " + text(song.subTitle()) + " | " + text(song.imageURL()) + " | " +
           text(song.imageLargeURL()) + " | " + (song.objectID() ? std::to_string(*song.objectID()) : "-") +
           " | " + text(song.streamURL()) + " | " + text(song.itunesUrl()) + " | " + text(song.countryCode());
}

std::vector<std::string> titlesOf(const Songs& songs) {
    std::vector<std::string> titles;
    for (const auto& song : songs)
        titles.push_back(song->title().value_or("-") + "/" + song->countryCode().value_or("-"));
    return titles;
}

// What one chart request reported.
struct ChartOutcome {
    // Counts both blocks together, so 1 means that exactly one of them ran, once.
    int calls = 0;
    Songs songs;
    std::optional<platform::Error> error;

    // The returned block captures this, so the outcome must stay at its address and outlive the
    // request that holds the block.
    ZKXItunesTopsDataProvider::SongsBlock completion() {
        return [this](const Songs& value) {
            ++calls;
            songs = value;
        };
    }
    std::function<void(const platform::Error&)> failure() {
        return [this](const platform::Error& value) {
            ++calls;
            error = value;
        };
    }
    // Returns at the first call of either block, or gives up after 20 seconds; it says nothing
    // about a second call that comes later.
    bool wait() {
        return platform::RunLoop::runUntil([this] { return calls > 0; }, 20s);
    }
};

class ChartClientsTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so pending work ends while the
    // server and the provider still exist.
    ~ChartClientsTest() override { EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s)); }

    zkxtest::TestHome home_;
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    std::shared_ptr<ZKXItunesTopsDataProvider> store_ = std::make_shared<ZKXItunesTopsDataProvider>();
};

TEST(ChartEntries, FeedEntriesBecomeSongs) {
    auto entry = [](auto change) {
        json value = feedEntry("Song", "1440");
        change(value);
        return value;
    };
    struct Case {
        const char* name;
        json entry;
        const char* song;  // describe() of the song; nullptr: no song
    };
    // The image is the third of the list with 170x170bb turned into 400x400bb, and the large image
    // stays unset. Losing that third image, the second link or the title gives no song, yet an
    // image value that is no list only empties the image URL. A missing artist leaves the subtitle
    // unset.
    const Case cases[] = {
        {"complete", entry([](json&) {}),
         "Song | Artist of Song | https://img.test/1440/400x400bb.png | - | 1440 | "
         "https://preview.test/1440.m4a | "
         "https://store.test/song/1440 | PT"},
        {"images not a list", entry([](json& e) {
             // The braces build an object, not an array, so this case expects an empty image URL
             // rather than "-".
             e["im:image"] = {{"label", "x"}};
         }),
         "Song | Artist of Song |  | - | 1440 | https://preview.test/1440.m4a | https://store.test/song/1440 "
         "| PT"},
        {"two images only", entry([](json& e) { e["im:image"].erase(2); }), nullptr},
        {"link not a list", entry([](json& e) { e["link"] = e["link"][0]; }), nullptr},
        {"one link only", entry([](json& e) { e["link"].erase(1); }), nullptr},
        {"empty title", entry([](json& e) { e["title"]["label"] = ""; }), nullptr},
        {"no title", entry([](json& e) { e.erase("title"); }), nullptr},
        {"numeric id, no artist", entry([](json& e) {
             // A number is accepted as well as a string: objectID becomes 7, while 1440 stays in
             // the image, preview and store URLs, which come from other fields.
             e["id"]["attributes"]["im:id"] = 7;
             e.erase("im:artist");
         }),
         "Song | - | https://img.test/1440/400x400bb.png | - | 7 | https://preview.test/1440.m4a | "
         "https://store.test/song/1440 | PT"},
        {"not an object", json::array({1, 2}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = ZKXItunesTopsDataProvider::contentFromKestar(c.entry, "PT");
        ASSERT_EQ(song != nullptr, c.song != nullptr);
        if (song) {
            EXPECT_EQ(describe(*song), c.song);
        }
    }
}

TEST(ChartEntries, ServiceChartEntriesBecomeSongs) {
    const json full = {{"position", 1},
                       {"name", "Song"},
                       {"artist_display_name", "Singer"},
                       {"artwork_url", "https://img.test/170x170/a.jpg"},
                       {"song_id", 42},
                       {"collection_id", "77"},
                       {"preview_url", "https://preview.test/42.m4a"},
                       {"store_url", "https://store.test/42"}};
    // The artwork URL is kept as the normal image, and its 170x170 part becomes 400x400 for the
    // large one; the store feed's converter fills just the normal image.
    EXPECT_EQ(describe(*ZKXOBTopsDataProvider::contentFromCalderwood(full, false, "fr")),
              "Song | Singer | https://img.test/170x170/a.jpg | https://img.test/400x400/a.jpg | 42 | "
              "https://preview.test/42.m4a | https://store.test/42 | fr");
    // The second argument picks the id: true takes collection_id, whose string "77" becomes 77,
    // and false takes song_id, 42 above.
    EXPECT_EQ(ZKXOBTopsDataProvider::contentFromCalderwood(full, true, "fr")->objectID(), 77);
    EXPECT_EQ(describe(*ZKXOBTopsDataProvider::contentFromCalderwood({{"name", "Bare"}}, false, "us")),
              "Bare | - | - | - | - | - | - | us");
    // Only the name is required: a song_id with an empty or missing name yields null, whereas a
    // bare name is enough for a song.
    EXPECT_EQ(ZKXOBTopsDataProvider::contentFromCalderwood({{"name", ""}, {"song_id", 1}}, false, "us"),
              nullptr);
    EXPECT_EQ(ZKXOBTopsDataProvider::contentFromCalderwood({{"song_id", 1}}, false, "us"), nullptr);
}

TEST(ChartEntries, FeedPathTakesTwoLettersOrUS) {
    EXPECT_EQ(ZKXItunesTopsDataProvider::feedPath("PT", 10, 14), "pt/rss/topsongs/limit=10/genre=14/json");
    // The last three pass a check for two bytes and fail on content: "p/" and "%2" hold a
    // non-letter, and "é" is two bytes in UTF-8. Falling back to us keeps such text out of the
    // request path.
    for (const char* country : {"", "p", "usa", "../", "p/", "%2", "é"}) {
        EXPECT_EQ(ZKXItunesTopsDataProvider::feedPath(country, 5, 34),
                  "us/rss/topsongs/limit=5/genre=34/json")
            << country;
    }
}

TEST_F(ChartClientsTest, CountryTopInFeedOrder) {
    server_.on("GET", "/pt/rss/topsongs/limit=10/genre=14/json",
               feedOf({feedEntry("First", "1"), feedEntry("", "2"), feedEntry("Third", "3")}));
    ChartOutcome outcome;
    store_->kestarTopsForCountry("PT", 14, 10, outcome.completion(), outcome.failure());
    ASSERT_TRUE(outcome.wait());
    EXPECT_EQ(titlesOf(outcome.songs), (std::vector<std::string>{"First/PT", "Third/PT"}));
    ASSERT_EQ(server_.requests().size(), 1u);
    // The feed request carries no token, unlike the service's charts, which send one.
    EXPECT_EQ(server_.requests()[0].header("Authorization"), "");
}

TEST_F(ChartClientsTest, AnEmptyCountryGetsTheUSChartOnceThenOneError) {
    // An empty list for xx leads to a second request for us that keeps genre 14 but asks for 50
    // songs instead of the caller's 10. The songs are then marked us, not xx.
    server_.on("GET", "/xx/rss/topsongs/limit=10/genre=14/json", feedOf({}));
    server_.on("GET", "/us/rss/topsongs/limit=50/genre=14/json", feedOf({feedEntry("Hit", "9")}));
    ChartOutcome retried;
    store_->kestarTopsForCountry("xx", 14, 10, retried.completion(), retried.failure());
    ASSERT_TRUE(retried.wait());
    EXPECT_EQ(titlesOf(retried.songs), std::vector<std::string>{"Hit/us"});

    // Empty again on the retry: one error. Two such requests in flight at once each retry once.
    server_.on("GET", "/us/rss/topsongs/limit=50/genre=14/json", Answer::json(R"({"feed":{}})"));
    server_.clearRequests();
    ChartOutcome first, second;
    // Both calls start before the loop runs, so their retries overlap. A retry flag shared through
    // the provider would let one call use up the other's retry, and the count of two us requests
    // below would fail.
    store_->kestarTopsForCountry("xx", 14, 10, first.completion(), first.failure());
    store_->kestarTopsForCountry("xx", 14, 10, second.completion(), second.failure());
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return first.calls && second.calls; }, 20s));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
    for (const auto* outcome : {&first, &second}) {
        EXPECT_EQ(outcome->calls, 1);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(*outcome->error, ZKXChartSongs::emptyChartError());
        EXPECT_EQ(outcome->error->domain, "Empty data");
        EXPECT_EQ(outcome->error->code, 299);
        EXPECT_EQ(outcome->error->localizedDescription(), "No itunes Info");
    }
    EXPECT_EQ(server_.requestsTo("/xx/rss/topsongs/limit=10/genre=14/json").size(), 2u);
    EXPECT_EQ(server_.requestsTo("/us/rss/topsongs/limit=50/genre=14/json").size(), 2u);

    // A failed request reaches the error block as it came, without a retry.
    server_.on("GET", "/xx/rss/topsongs/limit=10/genre=14/json", Answer::json("{}", 503));
    server_.clearRequests();
    ChartOutcome failed;
    store_->kestarTopsForCountry("xx", 14, 10, failed.completion(), failed.failure());
    ASSERT_TRUE(failed.wait());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, -1011);
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(ChartClientsTest, SuggestionsComeInRandomOrder) {
    std::vector<json> entries;
    std::vector<std::string> titles;
    for (int i = 0; i < 12; ++i) {
        entries.push_back(feedEntry("S" + std::to_string(i), std::to_string(i)));
        titles.push_back("S" + std::to_string(i) + "/gb");
    }
    server_.on("GET", "/gb/rss/topsongs/limit=12/genre=34/json", feedOf(entries));
    std::vector<std::vector<std::string>> orders;
    for (int i = 0; i < 3; ++i) {
        std::optional<Songs> songs;
        store_->suggestionsTopsForCountry(
            "gb", 12, [&](const Songs& value) { songs = value; }, [] { FAIL(); });
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return songs.has_value(); }, 20s));
        orders.push_back(titlesOf(*songs));
        // Sorting a copy leaves the received order in orders. Both sides sort as text, where S10
        // comes before S2, so the expected list must be sorted too.
        std::vector<std::string> sorted = orders.back();
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> expected = titles;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
    // Three equal orders of twelve songs come once in 479001600^2 runs.
    EXPECT_FALSE(orders[0] == orders[1] && orders[1] == orders[2]);

    // Empty and failed alike call the error block; no retry.
    for (const Answer& answer : {feedOf({}), Answer::json("{}", 500)}) {
        server_.on("GET", "/gb/rss/topsongs/limit=12/genre=34/json", answer);
        server_.clearRequests();
        int errors = 0;
        store_->suggestionsTopsForCountry(
            "gb", 12, [](const Songs&) { FAIL(); }, [&] { ++errors; });
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return errors > 0; }, 20s));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(server_.requests().size(), 1u);
    }
}

TEST_F(ChartClientsTest, ServiceChartsSortByPosition) {
    server_.on("GET", "/api/v2/kestar/charts/new-songs",
               Answer::json(R"({"tops":[{"position":3,"name":"Third"},{"position":1,"name":"First"},
                                        {"name":"Unplaced"},{"position":2,"name":""}]})"));
    ChartOutcome outcome;
    // The provider is a temporary that is destroyed at the end of this statement, before the wait,
    // so the pending request must not depend on it.
    ZKXOBTopsDataProvider().getNewSongsTop(std::nullopt, outcome.completion(), outcome.failure());
    ASSERT_TRUE(outcome.wait());
    // An entry without a position sorts ahead of position 1, and the one with an empty name at
    // position 2 is dropped.
    EXPECT_EQ(titlesOf(outcome.songs), (std::vector<std::string>{"Unplaced/us", "First/us", "Third/us"}));
    auto requests = server_.requestsTo("/api/v2/kestar/charts/new-songs");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "country_code=us");
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
}

TEST_F(ChartClientsTest, ServiceChartsReportEmptyAnswersAs299) {
    using Request =
        void (ZKXOBTopsDataProvider::*)(const std::optional<std::string>&, ZKXOBTopsDataProvider::SongsBlock,
                                        ZKXOBTopsDataProvider::ErrorBlock) const;
    struct Case {
        Request request;
        const char* path;
        Answer answer;
        std::optional<long> errorCode;  // none: songs
    };
    // Three shapes count as empty and give 299: no tops at all, tops that is no list, and a list
    // whose entries all lack a usable name. An HTTP 500 with the same body {} gives -1011, so the
    // status is judged before the content.
    const Case cases[] = {
        {&ZKXOBTopsDataProvider::getMostPlayedOnRadio, "/api/v2/kestar/charts/most-played-on-radio",
         Answer::json(R"({"tops":[{"name":"A"}]})"), std::nullopt},
        {&ZKXOBTopsDataProvider::getLastYearTop, "/api/v2/kestar/charts/last-year-top", Answer::json("{}"),
         299},
        {&ZKXOBTopsDataProvider::getLocalArtistsTop, "/api/v2/kestar/charts/local-artists-top",
         Answer::json(R"({"tops":[{"name":""},{"artist_display_name":"x"}]})"), 299},
        {&ZKXOBTopsDataProvider::getNewSongsTop, "/api/v2/kestar/charts/new-songs",
         Answer::json(R"({"tops":7})"), 299},
        {&ZKXOBTopsDataProvider::getNewSongsTop, "/api/v2/kestar/charts/new-songs", Answer::json("{}", 500),
         -1011},
    };
    ZKXOBTopsDataProvider charts;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.answer.body);
        server_.on("GET", c.path, c.answer);
        server_.clearRequests();
        ChartOutcome outcome;
        (charts.*c.request)("DE", outcome.completion(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.error ? std::optional(outcome.error->code) : std::nullopt, c.errorCode);
        if (!c.errorCode) {
            EXPECT_EQ(titlesOf(outcome.songs), std::vector<std::string>{"A/DE"});
        }
        ASSERT_EQ(server_.requestsTo(c.path).size(), 1u);
        EXPECT_EQ(server_.requestsTo(c.path)[0].param("country_code"), "DE");
    }
}

}  // namespace
