// The libcurl layer against the loopback test server: time-outs, TLS
// verification, redirect limits, what is received. libcurl measures its
// time-outs on the real clock, so those tests wait for the transfer to end.
#include <gtest/gtest.h>

#include <string>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"
#include "tests/support/TestServer.h"

namespace {

using platform::curl::CurlEasy;
using platform::curl::CurlReceived;
using platform::curl::CurlSetup;
using platform::curl::CurlSlist;
using zkxtest::Answer;
using zkxtest::TestServer;

struct Transfer {
    CURLcode code;
    long status;
    CurlReceived received;
};

Transfer run(const std::string& url, const CurlSetup& setup, const char* caFile = nullptr,
             curl_slist* resolve = nullptr) {
    CurlEasy easy;
    Transfer transfer{CURLE_OK, 0, CurlReceived()};
    setup.apply(easy, url, transfer.received);
    if (caFile) easy.setOption(CURLOPT_CAINFO, caFile);
    if (resolve) easy.setOption(CURLOPT_RESOLVE, resolve);
    transfer.code = easy.perform();
    transfer.status = easy.responseCode();
    return transfer;
}

TEST(CurlServer, SilenceEndsTheTransferAfterTheLowSpeedTime) {
    TestServer server;
    server.on("GET", "/never", Answer::stalled());
    server.on("GET", "/stops", Answer{.body = std::string(100000, 'x'), .stallAfter = 1000});
    CurlSetup setup{.userAgent = "test", .lowSpeedTimeSeconds = 1};
    // libcurl averages the speed over the last few seconds, so a stream that
    // stops takes those seconds more.
    for (const char* path : {"/never", "/stops"}) {
        EXPECT_EQ(run(server.url(path), setup).code, CURLE_OPERATION_TIMEDOUT) << path;
    }
}

TEST(CurlServer, TheDeadlineEndsATransferThatIsUnderWay) {
    TestServer server;
    server.on("GET", "/slow", Answer{.body = std::string(1000, 'x'), .stallAfter = 100});
    // Without the low-speed limit, only the deadline can end it.
    Transfer slow =
        run(server.url("/slow"),
            CurlSetup{.userAgent = "test", .lowSpeedLimitBytesPerSecond = 0, .timeoutSeconds = 1});
    EXPECT_EQ(slow.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(slow.received.body(), std::string(100, 'x'));
}

TEST(CurlServer, TheAnswerCapHoldsOnTheWire) {
    TestServer server;
    server.on("GET", "/big", Answer::text(std::string(100000, 'x')));
    Transfer big = run(server.url("/big"), CurlSetup{.userAgent = "test", .maximumAnswerBytes = 50000});
    // Whichever cap sees the bytes first ends the transfer.
    EXPECT_TRUE(big.code == CURLE_WRITE_ERROR || big.code == CURLE_ABORTED_BY_CALLBACK) << big.code;
    EXPECT_TRUE(big.received.bodyTooLarge() || big.received.receivedTooLarge());
    EXPECT_LE(big.received.body().size(), 50000u);
}

TEST(CurlServer, PeersAreVerified) {
    TestServer server(TestServer::Scheme::Https);
    server.on("GET", "/x", Answer::text("ok"));
    CurlSetup setup{.userAgent = "test"};
    EXPECT_EQ(run(server.url("/x"), setup).code, CURLE_PEER_FAILED_VERIFICATION);
    Transfer trusted = run(server.url("/x"), setup, TestServer::certificateFile().c_str());
    EXPECT_EQ(trusted.code, CURLE_OK);
    EXPECT_EQ(trusted.received.body(), "ok");
    // The certificate names 127.0.0.1 and localhost; the host is checked too.
    const std::string port = std::to_string(server.port());
    CurlSlist resolve;
    resolve.append(("other.example:" + port + ":127.0.0.1").c_str());
    EXPECT_EQ(run("https://other.example:" + port + "/x", setup, TestServer::certificateFile().c_str(),
                  resolve.get())
                  .code,
              CURLE_PEER_FAILED_VERIFICATION);
}

TEST(CurlServer, RedirectsAreFollowedUpToTheCap) {
    TestServer server;
    server.on("GET", "/1", Answer::redirect(server.url("/2")));
    server.on("GET", "/2", Answer::redirect(server.url("/3"), 301));
    server.on("GET", "/3", Answer::text("end"));
    Transfer two = run(server.url("/1"), CurlSetup{.userAgent = "Agent 7", .maxRedirects = 2});
    EXPECT_EQ(two.code, CURLE_OK);
    EXPECT_EQ(two.status, 200);
    EXPECT_EQ(two.received.body(), "end");
    // Every response's headers, in order.
    const std::string& headers = two.received.headers();
    EXPECT_LT(headers.find("HTTP/1.1 302"), headers.find("HTTP/1.1 301"));
    EXPECT_LT(headers.find("HTTP/1.1 301"), headers.find("HTTP/1.1 200"));
    EXPECT_EQ(server.requestsTo("/3").at(0).header("User-Agent"), "Agent 7");

    EXPECT_EQ(run(server.url("/1"), CurlSetup{.userAgent = "test", .maxRedirects = 1}).code,
              CURLE_TOO_MANY_REDIRECTS);
}

}  // namespace
