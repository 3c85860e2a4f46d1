// One delivery attempt of a ping against loopback servers: the address carries the device
// identifier, the push token and the cookie text, so it goes over https only (plain http only to
// this machine, written literally), a redirect never leads from https to plain http, and the
// answer is capped at 1 MiB.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2PingURLConnection.h"
#include "platform/curl/CurlTimeLimits.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/TestServer.h"

namespace {

using zkxtest::Answer;
using zkxtest::TestServer;
using Connection = CWCrossSelling2PingURLConnection;

// Makes one attempt on the calling thread and returns when it has ended, well or badly. The
// address is given complete with its query, so a test controls exactly what is asked for. A
// certificate file is needed for the https test server.
Connection::Outcome deliver(const std::string& address, const std::string& caFile = {}) {
    auto ping = std::make_shared<CWCrossSelling2Ping>();
    ping->identifier = "pi";
    ping->attributes = {{"p", "pi"}};
    return Connection(ping, address, caFile).perform();
}

TEST(CWCrossSelling2PingURLConnection, PingsTravelOverHttpsOrToThisMachineOnly) {
    TestServer plain;
    plain.on("GET", "/API/Ping", Answer::json(R"({"success":true})"));
    const std::string refused = "not sent: pings go over https only (plain http only to this machine)";
    struct Case {
        std::string address;
        long status;  // 0: not sent
    };
    const Case cases[] = {
        {plain.url("/API/Ping?p=pi"), 200},
        {"http://localhost:" + std::to_string(plain.port()) + "/API/Ping?p=pi", 200},
        // Names that only start like this machine's, and other hosts, whatever they resolve to.
        {"http://127.attacker.invalid/API/Ping?p=pi&u=device", 0},
        {"http://127.0.0.1.attacker.invalid/API/Ping?p=pi", 0},
        {"http://localhost.attacker.invalid/API/Ping?p=pi", 0},
        {"http://cs.example.invalid/API/Ping?p=pi", 0},
        {"http://10.0.0.1:9/API/Ping?p=pi", 0},
        {"ftp://127.0.0.1/API/Ping?p=pi", 0},
        {"not an address", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto outcome = deliver(c.address);
        EXPECT_EQ(outcome.statusCode, c.status);
        EXPECT_EQ(outcome.error, c.status == 0 ? refused : "");
    }
    // The two rows expecting 200 account for both requests; the refused rows added none.
    EXPECT_EQ(plain.requests().size(), 2u);
}

TEST(CWCrossSelling2PingURLConnection, ARedirectNeverTakesAPingFromHttpsToPlainHttp) {
    TestServer plain;
    TestServer secure(TestServer::Scheme::Https);
    plain.on("GET", "/API/Ping", Answer::json(R"({"success":true})"));
    // The target is a loopback address that would be accepted if asked for directly, as the test
    // above shows. What is refused is therefore the step down from https, not the host.
    secure.on("GET", "/API/Ping", Answer::redirect(plain.url("/API/Ping?p=pi&u=device")));
    // The test server's certificate has to be accepted, or the attempt would end at the handshake
    // and the redirect would never be seen.
    const auto outcome = deliver(secure.url("/API/Ping?p=pi&u=device"), TestServer::certificateFile());
    EXPECT_EQ(outcome.statusCode, 0);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_TRUE(plain.requests().empty()) << "followed a redirect from https to plain http";
}

TEST(CWCrossSelling2PingURLConnection, AnswersAreCappedAtOneMebibyte) {
    TestServer server;
    struct Case {
        const char* name;
        std::size_t bytes;
        bool kept;
    };
    // The limit is inclusive: 1048576 bytes are kept and 1048577 are not.
    const Case cases[] = {
        {"at the cap", Connection::kMaximumAnswerSize, true},
        {"a byte over", Connection::kMaximumAnswerSize + 1, false},
        {"two mebibytes", 2 * Connection::kMaximumAnswerSize, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Blanks are enough, since only the size matters to this layer and nothing here reads the
        // body as JSON.
        server.on("GET", "/API/Ping", Answer::json(std::string(c.bytes, ' ')));
        const auto outcome = deliver(server.url("/API/Ping?p=pi"));
        EXPECT_EQ(outcome.bodyComplete, c.kept);
        // An answer over the cap is dropped whole, not cut to the cap, so a caller never sees a
        // partial body.
        EXPECT_EQ(outcome.body.size(), c.kept ? c.bytes : 0u);
        EXPECT_EQ(outcome.error, c.kept ? "" : "the answer is too large");
    }
}

TEST(CWCrossSelling2PingURLConnection, APingEndsAtTheWebServicesDeadlineHoweverSlowlyItsServerAnswers) {
    TestServer server;
    // Two bytes every 200 ms: never silent long enough for the silence limit.
    server.on("GET", "/API/Ping",
              Answer{.contentType = "application/json",
                     .body = std::string(100000, ' '),
                     .trickleBytes = 2,
                     .trickleInterval = std::chrono::milliseconds(200)});
    // At 2 bytes per 200 ms the 100000 bytes would take 10000 seconds, far beyond the deadline.
    // The virtual clock lets the test pass the deadline without waiting for it.
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::ScopedClock useClock(clock);
    // deliver() blocks until the attempt ends, so it runs on another thread while this one moves
    // the clock. The clock is installed first so that the delivery starts under it.
    auto delivery = std::async(std::launch::async, [&] { return deliver(server.url("/API/Ping?p=pi")); });
    // The clock may move only once the request is under way; time advanced earlier would not count
    // against its deadline.
    ASSERT_TRUE(server.waitForRequests(1, platform::RunLoop::scaledTimeout(std::chrono::seconds(20))));
    clock->advance(platform::curl::kRequestDeadline - std::chrono::seconds(1));
    // One second short of the 60 the attempt must still be running, and half a second of real time
    // gives a wrong early end the chance to show.
    EXPECT_EQ(delivery.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "ended before the deadline";
    // 59 + 2 = 61 seconds, just past the deadline.
    clock->advance(std::chrono::seconds(2));
    ASSERT_EQ(delivery.wait_for(platform::RunLoop::scaledTimeout(std::chrono::seconds(20))),
              std::future_status::ready)
        << "the trickling answer was still awaited past the deadline";
    const auto outcome = delivery.get();
    EXPECT_FALSE(outcome.bodyComplete);
    EXPECT_TRUE(outcome.error.starts_with("Operation timed out after 60 seconds")) << outcome.error;
}

}  // namespace
