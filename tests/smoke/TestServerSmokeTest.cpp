// The loopback test server works on a clean machine: HTTPS with a certificate
// the client verifies, the journal, and each kind of misbehaviour tests rely on.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>

#include "tests/support/Fetch.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::fetch;
using zkxtest::FetchOptions;
using zkxtest::TestServer;

TEST(TestServerSmoke, AnswersJsonOverVerifiedHttpsAndRecordsTheRequest) {
    TestServer server(TestServer::Scheme::Https);
    server.on("POST", "/v1/stations", Answer::json(R"({"stations":[{"id":7,"name":"Kestar One"}]})", 201));

    const auto result = fetch(server.url("/v1/stations?lang=de&q=caf%C3%A9+bar"),
                              {.method = "POST",
                               .body = R"({"device":"x"})",
                               .headers = {"Content-Type: application/json", "X-Client: smoke"},
                               .caFile = TestServer::certificateFile()});

    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.status, 201);
    EXPECT_EQ(result.header("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(result.body)["stations"][0]["name"], "Kestar One");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const zkxtest::RecordedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/stations");
    // The query is recorded as sent, while param() decodes it: %C3%A9 becomes é and + becomes a
    // space.
    EXPECT_EQ(request.query, "lang=de&q=caf%C3%A9+bar");
    EXPECT_EQ(request.param("lang"), "de");
    EXPECT_EQ(request.param("q"), "café bar");
    // Sent as X-Client and looked up in lower case: header names match without regard to case.
    EXPECT_EQ(request.header("x-client"), "smoke");
    EXPECT_EQ(request.body, R"({"device":"x"})");
}

TEST(TestServerSmoke, HttpsFailsWithoutTrustingTheCertificate) {
    TestServer server(TestServer::Scheme::Https);
    server.on("GET", "/", Answer::text("hello"));

    // The system's CA bundle does not know the test certificate.
    const auto result = fetch(server.url("/"));

    EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION) << result.error;
}

TEST(TestServerSmoke, FollowsARedirectChain) {
    TestServer server;
    // One hop of each form: /a points to an absolute URL, /b to a path with a query, which the
    // client resolves against the server it is on.
    server.on("GET", "/a", Answer::redirect(server.url("/b"), 301));
    server.on("GET", "/b", Answer::redirect("/c?from=b", 302));
    server.on("GET", "/c", Answer{.contentType = "audio/x-mpegurl", .body = "http://127.0.0.1/stream\n"});

    const auto result = fetch(server.url("/a"), {.followRedirects = true});

    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.redirects, 2);
    EXPECT_EQ(result.effectiveUrl, server.url("/c?from=b"));
    EXPECT_EQ(result.header("Content-Type"), "audio/x-mpegurl");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/a");
    EXPECT_EQ(requests[1].path, "/b");
    EXPECT_EQ(requests[2].path, "/c");
    EXPECT_EQ(requests[2].param("from"), "b");
}

TEST(TestServerSmoke, SendsAGzippedBody) {
    TestServer server;
    std::string body;
    // The 200 entries come to 5490 bytes: 25 fixed characters each plus 490 digits. The size check
    // below therefore needs a compressed body under 1372 bytes, which such repetitive text easily
    // gives.
    for (int i = 0; i < 200; ++i) body += R"({"id":)" + std::to_string(i) + R"(,"name":"station"},)";
    server.on("GET", "/list", Answer{.contentType = "application/json", .body = body, .gzip = true});

    // Asks without acceptGzip and still gets the compressed bytes: the answer's gzip setting
    // applies here even though the client did not ask for it, so the body arrives undecoded.
    const auto raw = fetch(server.url("/list"));
    const auto decoded = fetch(server.url("/list"), {.acceptGzip = true});

    ASSERT_TRUE(raw.ok()) << raw.error;
    EXPECT_EQ(raw.header("Content-Encoding"), "gzip");
    ASSERT_GE(raw.body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(raw.body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(raw.body[1]), 0x8b);
    EXPECT_LT(raw.body.size(), body.size() / 4);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.body, body);
}

TEST(TestServerSmoke, SilentAnswersHoldTheirClientsUntilTheServerStops) {
    auto server = std::make_unique<TestServer>();
    server->on("GET", "/stall", Answer::stalled());
    server->on("GET", "/half", Answer{.body = std::string(1000, 'x'), .stallAfter = 100});

    // Each fetch blocks until its answer ends, so it runs on its own thread. The URL is built
    // before the thread starts, so neither lambda touches the server that is destroyed below.
    auto stalled = std::async(std::launch::async, [url = server->url("/stall")] { return fetch(url); });
    auto half = std::async(std::launch::async, [url = server->url("/half")] { return fetch(url); });
    // Both answers must have fallen silent before the server goes; a request still on its way
    // would find no server and end with another error.
    ASSERT_TRUE(server->waitForSilentAnswers(2, 10s));
    EXPECT_EQ(server->requests().size(), 2u);
    // Stopping releases both clients.
    server.reset();
    const auto released = stalled.get();
    // Nothing had been sent for /stall, so it can still get a complete 503 response. For /half the
    // 200 header and 100 of 1000 bytes were already out, so the client sees that status with a
    // body cut short.
    EXPECT_EQ(released.code, CURLE_OK) << released.error;
    EXPECT_EQ(released.status, 503);
    const auto cut = half.get();
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.body, std::string(100, 'x'));
}

TEST(TestServerSmoke, MisbehavingAnswers) {
    TestServer server;
    // Promises 5000 bytes and sends 9, so the client reports a partial transfer but keeps what
    // came.
    server.on("GET", "/broken", Answer{.body = "only part", .contentLength = 5000});
    server.on("GET", "/slow", Answer{.body = "abcdef", .trickleBytes = 2, .trickleInterval = 100ms});
    server.on("GET", "/unavailable", Answer::text("try later", 503));
    server.on("GET", "/wrong-type", Answer{.contentType = "text/html", .body = "#EXTM3U\n"});

    const auto broken = fetch(server.url("/broken"));
    EXPECT_EQ(broken.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(broken.body, "only part");

    const auto slow = fetch(server.url("/slow"));
    ASSERT_TRUE(slow.ok()) << slow.error;
    EXPECT_EQ(slow.body, "abcdef");
    // Six bytes at two a time make three pieces with two pauses of 100 ms between them, hence at
    // least 200 ms.
    EXPECT_GE(slow.elapsed, 200ms);

    const auto unavailable = fetch(server.url("/unavailable"));
    // ok() tells whether the transfer completed, not whether the status is a success: a 503 with
    // its full body passes.
    ASSERT_TRUE(unavailable.ok()) << unavailable.error;
    EXPECT_EQ(unavailable.status, 503);
    EXPECT_EQ(unavailable.body, "try later");

    const auto wrongType = fetch(server.url("/wrong-type"));
    EXPECT_EQ(wrongType.header("Content-Type"), "text/html");
    EXPECT_EQ(wrongType.body, "#EXTM3U\n");

    // No answer is registered for this path: it gets a 404 and is journalled all the same.
    const auto unscripted = fetch(server.url("/nothing-here"));
    EXPECT_EQ(unscripted.status, 404);
    EXPECT_EQ(server.requestsTo("/nothing-here").size(), 1u);
}

}  // namespace
