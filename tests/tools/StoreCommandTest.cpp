// zkx song, zkx top and zkx search against the loopback test server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;
using zkxtest::TestServer;
using zkxtest::ToolRun;

// The answers are registered as the test goes on: /search before the first run, /lookup before the
// second, and the chart's path not at all, which is why the last run ends in a 404.
TEST(StoreCommand, SongAndTopFromTheStore) {
    TestServer store;
    // The store's names are mapped to the tool's own, and the artwork address is rewritten from
    // 100x100 to 400x400.
    store.on("GET", "/search", Answer::json(R"({"resultCount":1,"results":[{"trackName":"Tom & Jerry",
        "artistName":"Band","trackId":5,"previewUrl":"p","trackViewUrl":"s","artworkUrl100":"a/100x100.jpg"}]})"));
    ToolRun song = zkxtest::runZkx({"song", "Tom & Jerry", "--country", "pt", "--store", store.baseUrl()});
    EXPECT_EQ(song.exitCode, 0);
    ASSERT_EQ(song.lines.size(), 1u);
    EXPECT_EQ(song.lines[0], (json{{"title", "Tom & Jerry"},
                                   {"artist", "Band"},
                                   {"id", 5},
                                   {"preview_url", "p"},
                                   {"store_url", "s"},
                                   {"image_url", "a/400x400.jpg"},
                                   {"country", "pt"}}));
    // The ampersand must be escaped in the query. Sent raw, it would end the parameter and the
    // term would arrive as "Tom ".
    EXPECT_EQ(store.requestsTo("/search").at(0).param("term"), "Tom & Jerry");

    store.on("GET", "/lookup", Answer::json(R"({"resultCount":0,"results":[]})"));
    // An id the store doesn't know is no failure: the exit code stays 0 and one line comes out,
    // with a null title and the country asked for.
    ToolRun lookup = zkxtest::runZkx({"song", "--id", "5", "--country", "fr", "--store", store.baseUrl()});
    EXPECT_EQ(lookup.exitCode, 0);
    EXPECT_EQ(lookup.lines.at(0)["title"], nullptr);
    EXPECT_EQ(lookup.lines.at(0)["country"], "fr");
    EXPECT_EQ(zkxtest::runZkx({"song", "--id", "x5", "--store", store.baseUrl()}).exitCode, 2);

    // Empty everywhere: the chart's error.
    ToolRun top = zkxtest::runZkx({"top", "pt", "--genre", "14", "--store", store.baseUrl()});
    EXPECT_EQ(top.exitCode, 1);
    ASSERT_EQ(top.lines.size(), 1u);
    EXPECT_EQ(top.lines[0], (json{{"error", "no chart"},
                                  {"domain", "NSURLErrorDomain"},
                                  {"code", -1011},
                                  {"description", "Request failed: status 404"}}));
    // The last request shows how the arguments form the path: country first, then limit=10, which
    // the command line did not give, then the genre.
    EXPECT_EQ(store.requests().back().path, "/pt/rss/topsongs/limit=10/genre=14/json");
}

// With the service answering 502, results still come out and the exit code is 0.
TEST(StoreCommand, SearchFallsBackToTheCatalogue) {
    zkxtest::TempDir home;
    // The tool inherits this environment, so a home folder of the test's own and a fixed locale
    // keep the user's settings out of the results.
    zkxtest::ScopedEnv envHome("ZKX_HOME", home.path().c_str());
    zkxtest::ScopedEnv envLocale("LC_ALL", "en_GB.UTF-8");
    TestServer service;
    service.on("POST", "/api/v2/search", Answer::json("{}", 502));
    ToolRun run = zkxtest::runZkx({"search", "Swiss", "--host", service.baseUrl()});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], (json{{"kind", "radio"}, {"id", 14}, {"title", "Radio Swiss Jazz"}}));
    // One failed request is enough to fall back; the service isn't asked again.
    EXPECT_EQ(service.requestsTo("/api/v2/search").size(), 1u);

    // When the catalogue has no match either, the run ends with 1 and an error object.
    ToolRun none = zkxtest::runZkx({"search", "nothing like this", "--host", service.baseUrl()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.lines.at(0)["code"], -1011);
    EXPECT_EQ(zkxtest::runZkx({"search", "j"}).exitCode, 2);
}

}  // namespace
