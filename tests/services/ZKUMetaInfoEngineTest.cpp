/*
 * Checks how a song is fetched from the store's search and lookup over a local HTTPS test server.
 * Each fixture test registers an answer for a path, starts a request through songOf, which turns
 * the run loop until the completion fires, then inspects both the song and the request the server
 * recorded. The two paths treat an answer without results differently: search gives no song, while
 * lookup gives a song that carries just its country. The last test needs no server, because it
 * hands parsed JSON straight to the static reader.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "services/ZKUMetaInfoEngine.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;

// The title holds "&", "+" and "/" so that a query encoded wrongly shows up. The artwork address
// holds its size twice, once as a folder and once in the file name, so a rewrite that stops at the
// first match would fail.
constexpr const char* kTrack = R"({"resultCount":1,"results":[{
    "trackViewUrl": "https://store.test/song/77?uo=4",
    "artworkUrl100": "https://img.test/100x100/77/100x100bb.jpg",
    "trackId": 77,
    "artistName": "Tom & Jerry Band",
    "trackName": "Tom & Jerry + 1/2",
    "previewUrl": "https://preview.test/77.m4a"}]})";

// The store answers its search with this content type.
Answer storeAnswer(std::string body, int status = 200) {
    Answer answer = Answer::json(std::move(body), status);
    // Replaces the content type set by Answer::json, so these tests prove that a JSON body is read
    // although it is labelled as JavaScript.
    answer.contentType = "text/javascript; charset=utf-8";
    return answer;
}

class ZKUMetaInfoEngineTest : public servicestest::ServicesTest {
protected:
    // The destructor body runs before the members are destroyed, so work still queued finishes
    // while the engine and the server exist.
    ~ZKUMetaInfoEngineTest() override { EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s)); }

    // Runs one request and answers what its completion received.
    template <class Start>
    std::shared_ptr<ENTMusic> songOf(Start start) {
        bool called = false;
        std::shared_ptr<ENTMusic> received;
        // The completion writes to locals by reference, which is why songOf has to wait here
        // before it returns. A null result alone is ambiguous: the check on runUntil is what tells
        // "completed without a song" from "never completed".
        start([&](const std::shared_ptr<ENTMusic>& song) {
            EXPECT_FALSE(called) << "completion called twice";
            called = true;
            received = song;
        });
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return called; }, 20s));
        return received;
    }

    // Declaration order matters: service_ is built from server_, so the server has to come first,
    // and it is destroyed after service_.
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    std::shared_ptr<ZKUMetaInfoEngine> engine_ = std::make_shared<ZKUMetaInfoEngine>();
};

TEST_F(ZKUMetaInfoEngineTest, SearchSendsTheTitleAsHeardAndReadsTheFirstSong) {
    server_.on("GET", "/search", storeAnswer(kTrack));
    auto song =
        songOf([&](auto done) { engine_->searchDataForCountryCode("pt", "Tom & Jerry + 1/2", done); });
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title(), "Tom & Jerry + 1/2");
    EXPECT_EQ(song->subTitle(), "Tom & Jerry Band");
    // Both sizes in the address change from 100x100 to 400x400, and the plain and the large image
    // end up with the same address.
    EXPECT_EQ(song->imageURL(), "https://img.test/400x400/77/400x400bb.jpg");
    EXPECT_EQ(song->imageLargeURL(), "https://img.test/400x400/77/400x400bb.jpg");
    EXPECT_EQ(song->objectID(), 77);
    EXPECT_EQ(song->streamURL(), "https://preview.test/77.m4a");
    EXPECT_EQ(song->itunesUrl(), "https://store.test/song/77?uo=4");
    EXPECT_EQ(song->countryCode(), "pt");

    auto requests = server_.requestsTo("/search");
    ASSERT_EQ(requests.size(), 1u);
    // Comparing the whole multimap also fails on an extra or a repeated parameter, which single
    // lookups by name would miss.
    EXPECT_EQ(requests[0].params,
              (std::multimap<std::string, std::string>{{"at", zkxtest::kTestAffiliateToken},
                                                       {"country", "pt"},
                                                       {"entity", "musicTrack"},
                                                       {"limit", "1"},
                                                       {"media", "music"},
                                                       {"term", "Tom & Jerry + 1/2"}}));
    // Encoded once: the "&" and "+" of the title cannot split or change the query.
    EXPECT_NE(requests[0].query.find("term=Tom%20%26%20Jerry%20%2B%201/2"), std::string::npos);
    // A request to the store must not carry the application's own token.
    EXPECT_EQ(requests[0].header("Authorization"), "");
}

TEST_F(ZKUMetaInfoEngineTest, SearchWithoutASongGivesNone) {
    // Each answer breaks one condition for a song: a count of 0, an empty list, a count of 0
    // despite an entry, results that are no array, an empty body, a failure status with a good
    // body, and a good body sent as plain text.
    const Answer answers[] = {
        storeAnswer(R"({"resultCount":0,"results":[]})"),
        storeAnswer(R"({"resultCount":1,"results":[]})"),
        storeAnswer(R"({"resultCount":0,"results":[{"trackName":"x"}]})"),
        storeAnswer(R"({"resultCount":1,"results":{"trackName":"x"}})"),
        storeAnswer(""),
        storeAnswer(kTrack, 503),
        Answer::text(kTrack),
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.body);
        server_.on("GET", "/search", answer);
        // Clearing in each round keeps the count below at exactly one request per answer.
        server_.clearRequests();
        EXPECT_EQ(
            songOf([&](auto done) { engine_->searchDataForCountryCode(std::nullopt, std::nullopt, done); }),
            nullptr);
        auto requests = server_.requestsTo("/search");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].param("country"), "us");
        // A missing title is still sent as an empty term at the end of the query, and a missing
        // country becomes "us".
        EXPECT_TRUE(requests[0].query.ends_with("&term=")) << requests[0].query;
    }
}

TEST_F(ZKUMetaInfoEngineTest, LookupMarksTheSongWithTheCountryAsked) {
    // With no country passed, the region of the locale decides: "pt_PT.UTF-8" yields "pt", in
    // lower case, for both the request and the song.
    zkxtest::ScopedEnv locale("LC_ALL", "pt_PT.UTF-8");
    server_.on("GET", "/lookup", storeAnswer(kTrack));
    auto song = songOf([&](auto done) { engine_->seachByIdAndCountryCode(77, std::nullopt, done); });
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title(), "Tom & Jerry + 1/2");
    EXPECT_EQ(song->imageLargeURL(), "https://img.test/400x400/77/400x400bb.jpg");
    EXPECT_EQ(song->countryCode(), "pt");
    auto requests = server_.requestsTo("/lookup");
    ASSERT_EQ(requests.size(), 1u);
    // The raw query is compared here, so the order of the parameters is fixed as well as their
    // values.
    EXPECT_EQ(requests[0].query, "country=pt&id=77");
    EXPECT_EQ(requests[0].header("Authorization"), "");

    // Without results: a song with no title that carries only the country.
    server_.on("GET", "/lookup", storeAnswer(R"({"resultCount":0,"results":[]})"));
    song = songOf([&](auto done) { engine_->seachByIdAndCountryCode(78, "fr", done); });
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title(), std::nullopt);
    EXPECT_EQ(song->objectID(), std::nullopt);
    EXPECT_EQ(song->countryCode(), "fr");

    // A failed request gives none.
    server_.on("GET", "/lookup", storeAnswer("{}", 404));
    EXPECT_EQ(songOf([&](auto done) { engine_->seachByIdAndCountryCode(79, "fr", done); }), nullptr);

    // A locale without a region asks for "us".
    zkxtest::ScopedEnv noRegion("LC_ALL", "pt.UTF-8");
    // Without this, at(0) below would find the first lookup of this test, which asked for "pt".
    server_.clearRequests();
    songOf([&](auto done) { engine_->seachByIdAndCountryCode(80, std::nullopt, done); });
    EXPECT_EQ(server_.requestsTo("/lookup").at(0).param("country"), "us");
}

TEST(ZKUMetaInfoEngine, AnswerKeysMissingLeaveTheirFieldsUnset) {
    // The id is given as the string "77" on purpose: this reader takes numbers only and leaves the
    // id unset instead of converting it.
    auto song = ZKUMetaInfoEngine::musicContentFromItunesJSON(
        json::parse(R"({"resultCount":1,"results":[{"trackName":"Only","trackId":"77"}]})"), std::nullopt);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title(), "Only");
    EXPECT_EQ(song->objectID(), std::nullopt);
    EXPECT_EQ(song->imageURL(), std::nullopt);
    EXPECT_EQ(song->imageLargeURL(), std::nullopt);
    EXPECT_EQ(song->countryCode(), std::nullopt);
}

}  // namespace
