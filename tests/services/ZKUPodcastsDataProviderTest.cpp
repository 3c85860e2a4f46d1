/*
 * Checks the podcast provider against a loopback server: country charts, episodes, single
 * podcasts, and the podcasts of a station or related to another podcast. A test sets the server's
 * answer, passes blocks from an Outcome to the provider, waits for the first report, and compares
 * flattened podcast lines and the recorded request. Outcome keeps failure apart from the error
 * itself, since some requests fail without one. An empty chart or episode list counts as an error,
 * whereas an empty station list is a success.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "tests/services/ServicesTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zkxtest::Answer;
using Podcasts = std::vector<std::shared_ptr<ENTPodcast>>;
using Episodes = std::vector<std::shared_ptr<ENTPodcastEpisode>>;

// Common prefix of the service's paths; the fixture's helpers add it, so tests name just the rest,
// such as "podcasts/tops".
constexpr const char* kApi = "/api/v2/kestar/";

// Shows an unset value as "-", so it stays distinct from a value that is set but empty.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("-");
}

// Flattens a podcast in a fixed order: title, subtitle, image, id, description, country. A podcast
// with just the name "Only" and id 9 reads "Only | - | - | 9 | - | -", so one string comparison
// also proves which fields stayed unset.
std::string describe(const ENTPodcast& podcast) {
    return text(podcast.title()) + " | " + text(podcast.subTitle()) + " | " + text(podcast.imageURL()) +
           " | " + (podcast.objectID() ? std::to_string(*podcast.objectID()) : "-") + " | " +
           text(podcast.podcastDescription()) + " | " + text(podcast.country_code());
}

std::vector<std::string> describe(const Podcasts& podcasts) {
    std::vector<std::string> lines;
    // Each entry is dereferenced, so the list must not hold null pointers.
    for (const auto& podcast : podcasts) lines.push_back(describe(*podcast));
    return lines;
}

// What one request reported, and whether every report came on the main queue.
struct Outcome {
    // The blocks below capture this object's address. An Outcome therefore has to stay in place,
    // neither moved nor destroyed, until its request has reported.
    int calls = 0;
    Podcasts podcasts;
    Episodes episodes;
    // Kept apart from the error because a failure may arrive with no error: failed is then true
    // while error stays empty.
    bool failed = false;
    std::optional<platform::Error> error;
    bool onMainQueue = true;

    ZKUPodcastsDataProvider::PodcastsBlock podcastsBlock() {
        return [this](const Podcasts& value) {
            note();
            podcasts = value;
        };
    }
    ZKUPodcastsDataProvider::PodcastBlock podcastBlock() {
        return [this](const std::shared_ptr<ENTPodcast>& value) {
            note();
            // Wraps the single podcast in a list so that the same describe and comparison work for
            // one podcast and for many.
            podcasts = {value};
        };
    }
    ZKUPodcastsDataProvider::EpisodesBlock episodesBlock() {
        return [this](const Episodes& value) {
            note();
            episodes = value;
        };
    }
    ZKUPodcastsDataProvider::ErrorBlock errorBlock() {
        return [this](const platform::Error& value) {
            note();
            failed = true;
            error = value;
        };
    }
    // For requests whose failure block takes an optional error. The call itself marks the failure,
    // whether or not a value comes with it.
    ZKUPodcastsDataProvider::MaybeErrorBlock maybeErrorBlock() {
        return [this](const std::optional<platform::Error>& value) {
            note();
            failed = true;
            error = value;
        };
    }
    bool wait() {
        // Returns at the first report, success or failure. To catch a second report, a test has to
        // drain the run loop afterwards and then check calls.
        return platform::RunLoop::runUntil([this] { return calls > 0; }, 20s);
    }

private:
    void note() {
        ++calls;
        // Once a report arrives off the main queue the flag stays false, so a later correct report
        // cannot hide it.
        onMainQueue = onMainQueue && platform::Queue::main().isCurrent();
    }
};

class ZKUPodcastsDataProviderTest : public servicestest::ServicesTest {
protected:
    // Lets outstanding work finish while the provider and the server still exist, since members
    // are destroyed after this body.
    ~ZKUPodcastsDataProviderTest() override { EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s)); }

    // Calling this again for the same path puts a new answer in place of the earlier one, which
    // the loops over several bodies depend on.
    void answer(const std::string& path, std::string body, int status = 200) {
        server_.on("GET", kApi + path, Answer::json(std::move(body), status));
    }
    std::vector<zkxtest::RecordedRequest> requestsTo(const std::string& path) const {
        return server_.requestsTo(kApi + path);
    }

    servicestest::LoopbackService loopback_;
    // A reference into loopback_, so it has to be declared after it.
    zkxtest::TestServer& server_ = loopback_.server;
    // Made after the loopback service, so that its own client talks to the test server.
    std::shared_ptr<ZKUPodcastsDataProvider> provider_ = std::make_shared<ZKUPodcastsDataProvider>();
};

TEST_F(ZKUPodcastsDataProviderTest, ChartIsSortedByPositionAndCarriesTheCountryAsGiven) {
    // The list arrives out of order and mixes in an entry without a position, a bare number and
    // ids given as strings. The bare 7 is dropped, "40" and "1" become numbers, and the entry
    // without a position sorts ahead of position 1.
    answer("podcasts/tops", R"({"tops":[
        {"position":3,"name":"Third","podcast_id":3},
        {"name":"Unranked","artist_name":"Nobody","podcast_id":"40"},
        7,
        {"position":1,"name":"First","artist_name":"Host","podcast_id":"1",
         "artwork_url":"https://img.test/100x100/a100x100bb.jpg","description":"Talk & news"},
        {"position":2,"name":"Second","podcast_id":2}]})");
    Outcome outcome;
    // The country is used in two forms: the request sends "pt" in lower case, while the podcasts
    // keep "PT" as the caller wrote it.
    provider_->podcastsForCountry("PT", outcome.podcastsBlock(), outcome.errorBlock());
    ASSERT_TRUE(outcome.wait());

    EXPECT_EQ(describe(outcome.podcasts),
              (std::vector<std::string>{
                  "Unranked | Nobody | - | 40 | - | PT",
                  "First | Host | https://img.test/600x600/a600x600bb.jpg | 1 | Talk & news | PT",
                  "Second | - | - | 2 | - | PT",
                  "Third | - | - | 3 | - | PT",
              }));
    EXPECT_TRUE(outcome.onMainQueue);
    const auto requests = requestsTo("podcasts/tops");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params, (std::multimap<std::string, std::string>{{"country_code", "pt"}}));
    // In contrast to the store's song search, this service is sent the token.
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
}

TEST_F(ZKUPodcastsDataProviderTest, ChartWithoutCountryAsksForUsAndLeavesTheCountryOut) {
    answer("podcasts/tops", R"({"tops":[{"name":"Only","podcast_id":9}]})");
    Outcome outcome;
    provider_->podcastsForCountry(std::nullopt, outcome.podcastsBlock(), outcome.errorBlock());
    ASSERT_TRUE(outcome.wait());
    // The trailing "-" shows that the fallback "us" goes into the request and is not written onto
    // the podcasts.
    EXPECT_EQ(describe(outcome.podcasts), std::vector<std::string>{"Only | - | - | 9 | - | -"});
    EXPECT_EQ(requestsTo("podcasts/tops").at(0).param("country_code"), "us");
}

TEST_F(ZKUPodcastsDataProviderTest, EmptyChartIsError199AndAFailedRequestPassesItsOwnError) {
    // Four ways to have no podcasts: an empty list, no list, a list holding no objects, and an
    // answer that is itself an array. They all have to end in the same error, so the third case
    // proves that emptiness is judged after unusable entries are dropped.
    for (const char* body : {R"({"tops":[]})", R"({"error_code":0})", R"({"tops":[1,"x"]})", R"([])"}) {
        SCOPED_TRACE(body);
        answer("podcasts/tops", body);
        Outcome outcome;
        provider_->podcastsForCountry("de", outcome.podcastsBlock(), outcome.errorBlock());
        ASSERT_TRUE(outcome.wait());
        // Stops the test here if no error came, because the lines below dereference it.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, ZKUPodcastsDataProvider::noPodcastsError());
        EXPECT_EQ(outcome.error->domain, "EmptyData");
        EXPECT_EQ(outcome.error->code, 199);
        EXPECT_EQ(outcome.error->localizedDescription(), "There are no Podcasts available for this country");
    }

    answer("podcasts/tops", R"({"detail":"down"})", 503);
    Outcome outcome;
    provider_->podcastsForCountry("de", outcome.podcastsBlock(), outcome.errorBlock());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.error);
    // The domain is what lets a caller tell a failed request from a country without podcasts.
    EXPECT_NE(outcome.error->domain, "EmptyData");
}

TEST_F(ZKUPodcastsDataProviderTest, EpisodesKeepTheAnswersOrderAndTheirPodcast) {
    // The first episode has rank 2 and the second rank 1, so sorting by rank would swap them; the
    // answer's order must survive. Ids and ranks come both as numbers and as strings, and both
    // forms are read.
    answer("podcasts/podcast-episodes", R"({"episodes":[
        {"id":11,"title":"Pilot","media_url":"https://cdn.test/ep%2001.mp3",
         "publish_date":"Tue, 10 Jun 2003 04:00:00 GMT","rank":"2"},
        {"id":"10","title":"Older","media_url":"https://cdn.test/ep0.mp3","publish_date":"10/06/2003","rank":1},
        {"title":"Bare"}]})");
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(501);
    podcast->setTitle("Show");
    Outcome outcome;
    provider_->episodesForPodcast(podcast, outcome.episodesBlock(), outcome.errorBlock());
    ASSERT_TRUE(outcome.wait());

    ASSERT_EQ(outcome.episodes.size(), 3u);
    const auto& pilot = *outcome.episodes[0];
    EXPECT_EQ(pilot.objectID(), 11);
    EXPECT_EQ(pilot.title(), "Pilot");
    // The "%20" must come through unchanged: decoding it or encoding it again would alter the
    // stream's address.
    EXPECT_EQ(pilot.streamURL(), "https://cdn.test/ep%2001.mp3");
    // "Tue, 10 Jun 2003 04:00:00 GMT" is midnight UTC of that day plus four hours.
    EXPECT_EQ(pilot.releaseDate(), std::chrono::sys_days{std::chrono::year(2003) / 6 / 10} + 4h);
    EXPECT_EQ(pilot.ranking(), 2);
    // Compares pointers: the episode refers to the very podcast passed in, not to an equal copy,
    // and takes its subtitle from that podcast's title.
    EXPECT_EQ(pilot.parentPodcast(), podcast);
    EXPECT_EQ(pilot.subTitle(), "Show");
    EXPECT_EQ(outcome.episodes[1]->objectID(), 10);
    // "10/06/2003" is not in the date form the reader takes, so the date stays unset, yet the
    // episode is kept.
    EXPECT_EQ(outcome.episodes[1]->releaseDate(), std::nullopt);
    EXPECT_EQ(outcome.episodes[2]->title(), "Bare");
    EXPECT_EQ(outcome.episodes[2]->objectID(), std::nullopt);

    const auto requests = requestsTo("podcasts/podcast-episodes");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params, (std::multimap<std::string, std::string>{{"podcast_id", "501"}}));
}

TEST_F(ZKUPodcastsDataProviderTest, NoEpisodesIsError1999AndAPodcastWithoutIdSendsNothing) {
    auto withId = std::make_shared<ENTPodcast>();
    withId->setObjectID(7);
    struct Case {
        const char* name;
        std::shared_ptr<ENTPodcast> podcast;
        const char* body;
        // Requests expected at the server: 0 where the podcast or its id is missing, 1 where the
        // service was really asked.
        size_t requests;
    };
    // The first two cases offer an episode in the answer. Getting the error all the same shows
    // that the answer was never fetched.
    const Case cases[] = {
        {"podcast without id", std::make_shared<ENTPodcast>(), R"({"episodes":[{"id":1}]})", 0},
        {"no podcast", nullptr, R"({"episodes":[{"id":1}]})", 0},
        {"empty list", withId, R"({"episodes":[]})", 1},
        {"no list", withId, R"({"error_code":0})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        answer("podcasts/podcast-episodes", c.body);
        Outcome outcome;
        provider_->episodesForPodcast(c.podcast, outcome.episodesBlock(), outcome.errorBlock());
        ASSERT_TRUE(outcome.wait());
        // Waiting until idle gives a second report or a stray request time to appear, which makes
        // the two counts below meaningful.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, ZKUPodcastsDataProvider::noEpisodesError());
        EXPECT_EQ(outcome.error->code, 1999);
        EXPECT_EQ(outcome.error->domain, "EmptyData");
        EXPECT_EQ(outcome.error->localizedDescription(), "There are no episodes available for this podcast");
        // Counts requests to any path, not just the one for episodes.
        EXPECT_EQ(server_.requests().size(), c.requests);
    }
}

TEST_F(ZKUPodcastsDataProviderTest, OnePodcastNeedsErrorCodeZeroAndAPodcastObject) {
    struct Case {
        const char* body;
        int status;
        const char* podcast;  // describe() of the podcast; nullptr: failure
        bool withError;
    };
    // A missing error_code is not taken as 0, and a nonzero one fails even when a podcast is
    // present. Answers with status 200 that cannot be used fail without an error; the one with
    // status 500 passes its error along.
    const Case cases[] = {
        {R"({"error_code":0,"podcast":{"name":"Found","podcast_id":"77","description":"About"}})", 200,
         "Found | - | - | 77 | About | -", false},
        {R"({"podcast":{"name":"Found","podcast_id":77}})", 200, nullptr, false},
        {R"({"error_code":1,"podcast":{"name":"Found","podcast_id":77}})", 200, nullptr, false},
        {R"({"error_code":0,"podcast":[]})", 200, nullptr, false},
        {R"({"error_code":0})", 500, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answer("podcasts/podcast-info", c.body, c.status);
        Outcome outcome;
        provider_->podcastById(77, outcome.podcastBlock(), outcome.maybeErrorBlock());
        ASSERT_TRUE(outcome.wait());
        EXPECT_TRUE(outcome.onMainQueue);
        if (c.podcast) {
            EXPECT_EQ(describe(outcome.podcasts), std::vector<std::string>{c.podcast});
        } else {
            EXPECT_TRUE(outcome.failed);
            EXPECT_EQ(outcome.error.has_value(), c.withError);
        }
    }
    // The server's record is not cleared between the cases, so at(0) is the request of the first
    // one.
    EXPECT_EQ(requestsTo("podcasts/podcast-info").at(0).params,
              (std::multimap<std::string, std::string>{{"podcast_id", "77"}}));

    server_.clearRequests();
    Outcome outcome;
    provider_->podcastById(std::nullopt, outcome.podcastBlock(), outcome.maybeErrorBlock());
    // Checked without waiting: a missing id has to be reported before podcastById returns. The
    // drain afterwards confirms that nothing is sent later either.
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKUPodcastsDataProviderTest, StationAndRelatedPodcastsCarryTheGivenCountry) {
    // The string "skip" stands between two podcasts to show that an entry that is no object is
    // dropped without ending the list.
    const char* body = R"({"podcasts":[{"name":"A","podcast_id":1},"skip",{"name":"B","podcast_id":2}]})";
    answer("radio-podcasts", body);
    answer("podcasts/related-podcasts", body);

    // Both requests are static, so they run without the fixture's provider_ and rely on the
    // loopback service alone.
    Outcome station;
    ZKUPodcastsDataProvider::poscastsByRadios(14, "fr", station.podcastsBlock(), station.maybeErrorBlock());
    ASSERT_TRUE(station.wait());
    EXPECT_EQ(describe(station.podcasts),
              (std::vector<std::string>{"A | - | - | 1 | - | fr", "B | - | - | 2 | - | fr"}));
    // Only the station's podcasts carry the application's code name.
    EXPECT_EQ(requestsTo("radio-podcasts").at(0).params,
              (std::multimap<std::string, std::string>{{"app_codename", "zirizorevu"}, {"radio_id", "14"}}));

    Outcome related;
    ZKUPodcastsDataProvider::relatedPodcasts(501, "PT", related.podcastsBlock(), related.maybeErrorBlock());
    ASSERT_TRUE(related.wait());
    EXPECT_EQ(describe(related.podcasts),
              (std::vector<std::string>{"A | - | - | 1 | - | PT", "B | - | - | 2 | - | PT"}));
    EXPECT_EQ(requestsTo("podcasts/related-podcasts").at(0).params,
              (std::multimap<std::string, std::string>{{"podcast_id", "501"}}));

    // An empty list is a success; a failed request passes its error; no id sends nothing.
    answer("radio-podcasts", R"({"error_code":0})");
    Outcome empty;
    ZKUPodcastsDataProvider::poscastsByRadios(14, "fr", empty.podcastsBlock(), empty.maybeErrorBlock());
    ASSERT_TRUE(empty.wait());
    // The chart treats the same body as error 199; here a missing list still reaches the success
    // block, with no podcasts.
    EXPECT_FALSE(empty.failed);
    EXPECT_TRUE(empty.podcasts.empty());

    answer("podcasts/related-podcasts", "{}", 500);
    Outcome failed;
    ZKUPodcastsDataProvider::relatedPodcasts(501, "PT", failed.podcastsBlock(), failed.maybeErrorBlock());
    ASSERT_TRUE(failed.wait());
    EXPECT_TRUE(failed.error);

    // Clears the earlier requests so that the emptiness check at the end covers just the two calls
    // without an id.
    server_.clearRequests();
    Outcome noStation;
    Outcome noPodcast;
    ZKUPodcastsDataProvider::poscastsByRadios(std::nullopt, "fr", noStation.podcastsBlock(),
                                              noStation.maybeErrorBlock());
    ZKUPodcastsDataProvider::relatedPodcasts(std::nullopt, "fr", noPodcast.podcastsBlock(),
                                             noPodcast.maybeErrorBlock());
    // As with a single podcast, a missing id fails during the call itself and brings no error.
    EXPECT_TRUE(noStation.failed && !noStation.error);
    EXPECT_TRUE(noPodcast.failed && !noPodcast.error);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
    EXPECT_TRUE(server_.requests().empty());
}

// Calls the static readers directly, so neither a server nor a run loop is needed. The same entry
// goes through both readers to show their one difference: podcastFromOrbelinAPI fills in "us" when
// no country is passed, podcastInfoFromJSON leaves the country unset.
TEST(PodcastReaders, HomeTabEntriesAreUsPodcastsUnlessACountryIsGiven) {
    const json entry = {{"name", "Tab"}, {"podcast_id", 5}, {"artwork_url", "https://img.test/100x100.png"}};
    EXPECT_EQ(describe(*ZKUPodcastsDataProvider::podcastFromOrbelinAPI(entry)),
              "Tab | - | https://img.test/600x600.png | 5 | - | us");
    EXPECT_EQ(describe(*ZKUPodcastsDataProvider::podcastFromOrbelinAPI(entry, "br")),
              "Tab | - | https://img.test/600x600.png | 5 | - | br");
    EXPECT_EQ(describe(*ZKUPodcastsDataProvider::podcastInfoFromJSON(entry)),
              "Tab | - | https://img.test/600x600.png | 5 | - | -");
}

}  // namespace
