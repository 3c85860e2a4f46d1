/*
 * Checks how the bridge builds a ping's address, which answers count as delivery, and how
 * undelivered pings are kept. A ping that does not get through stays in a list held both in memory
 * and in a file; the next ping sends the kept ones first, in order, and a new process reads them
 * back from the file. To fill that list, tests launch against a port with no service and then
 * launch again normally. The bridge is used on the library's queue, and settle() comes before the
 * results are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/Paths.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;
using Kinds = std::vector<std::string>;
using Bridge = CWCrossSelling2ServerBridgeImp;

class CWCrossSelling2ServerBridgeTest : public cwcstest::LibraryTest {
protected:
    static std::filesystem::path pendingFile() { return libraryFile(CWCrossSelling2Files::kPendingPings); }

    static std::vector<std::string> identifiers(
        const std::vector<std::shared_ptr<CWCrossSelling2Ping>>& pings) {
        std::vector<std::string> kinds;
        for (const auto& ping : pings) kinds.push_back(ping->identifier);
        return kinds;
    }

    // Builds a ping with nothing but its kind, enough to be stored and to be told apart in the
    // list.
    static std::shared_ptr<CWCrossSelling2Ping> ping(const std::string& kind) {
        auto ping = std::make_shared<CWCrossSelling2Ping>();
        ping->identifier = kind;
        ping->attributes = {{"p", kind}};
        return ping;
    }

    void send(const std::shared_ptr<CWCrossSelling2Ping>& ping) {
        // The bridge is called on the library's queue, not the test's thread. Settling afterwards
        // lets the attempt end and the list be updated before a test looks at it.
        onLibraryQueue([this, &ping] { bridge()->sendPing(ping); });
        settle();
    }
};

TEST_F(CWCrossSelling2ServerBridgeTest, ServiceComesFromTheDeploymentSettings) {
    {
        platform::DeploymentSettings::ScopedReplacementForTesting settings(
            json{{"cross_selling",
                  {{"base_address", "https://cs.example:8443/"}, {"app_key", 12}, {"ca_file", "ca.pem"}}}});
        const auto configuration = CWCrossSelling2ServiceConfiguration::fromDeploymentSettings();
        // The slash at the end of the setting is dropped, so a path starting with one can be
        // appended without doubling it.
        EXPECT_EQ(configuration.baseAddress, "https://cs.example:8443");
        EXPECT_EQ(configuration.appKey, 12);
        // A bare file name is taken from the resources folder.
        EXPECT_EQ(configuration.caFile, (platform::Paths::resources() / "ca.pem").string());
    }
    platform::DeploymentSettings::ScopedReplacementForTesting none(json::object());
    const auto configuration = CWCrossSelling2ServiceConfiguration::fromDeploymentSettings();
    EXPECT_EQ(configuration.baseAddress, "");
    // A missing key stays absent rather than turning into 0, which would pass for a real number.
    EXPECT_FALSE(configuration.appKey);
    EXPECT_EQ(configuration.caFile, "");
}

TEST_F(CWCrossSelling2ServerBridgeTest, QueryEscapesKeysAndValuesOnce) {
    struct Case {
        std::string url;
        json attributes;
        std::string address;
    };
    // An address that already has a query is continued with & instead of a second question mark.
    // Null leaves the key with an empty value, booleans become 1 and 0, and 2.0 loses its
    // fraction. The pairs come out sorted by key, as the JSON object holds them: r precedes to
    // though it is written after it. Escaping works on UTF-8 bytes, so é gives two escapes.
    const Case cases[] = {
        {"https://s.invalid/API/Ping", {{"l", "en"}}, "https://s.invalid/API/Ping?l=en"},
        {"x?a=1", {{"b", 2}}, "x?a=1&b=2"},
        {"x",
         {{"i", nullptr}, {"ou", true}, {"pri", false}, {"to", -3600}, {"r", 2.0}},
         "x?i=&ou=1&pri=0&r=2&to=-3600"},
        {"x", {{"mb", "a b&c=d?e#f"}}, "x?mb=a%20b%26c%3Dd%3Fe%23f"},
        {"x", {{"k y", "é"}}, "x?k%20y=%C3%A9"},
        // The version texts come escaped already, and go out escaped once more.
        {"x", {{"at", "1.0%20beta"}}, "x?at=1.0%2520beta"},
    };
    for (const auto& c : cases) EXPECT_EQ(Bridge::addQueryStringToUrlString(c.url, c.attributes), c.address);
}

TEST_F(CWCrossSelling2ServerBridgeTest, ValuesArriveAsTheyWereAndCookieTextFollowsTheQuery) {
    answer("pi", Answer::json(R"({"success":true,"i":5,"cookies":";c=1"})"));
    launch();
    onLibraryQueue([] {
        // The arguments come back below as mt=2, m=17, the text in mb and tt=3. The text holds a
        // blank, & and = so that a missed escape would split it into another pair.
        CWCrossSelling2Manager::sharedInstance()->actionDidFinishWithType(2, 17, std::string("a b&c=d"), 3);
    });
    settle();
    ASSERT_EQ(pingKinds(), (Kinds{"pi", "ps", "pt"}));
    const auto tracking = pings().at(2);
    EXPECT_EQ(tracking.param("mb"), "a b&c=d");
    EXPECT_EQ(tracking.param("m"), "17");
    EXPECT_EQ(tracking.param("mt"), "2");
    // The cookie text ends the request line right after the last pair, with nothing put between.
    EXPECT_TRUE(tracking.target.ends_with("&tt=3;c=1")) << tracking.target;
    EXPECT_TRUE(pings().at(1).target.ends_with("&ts=1720000000;c=1")) << pings().at(1).target;

    // Characters a query cannot hold are escaped; text with control characters is never stored.
    answer("ps", Answer::json(R"({"success":true,"cookies":"&cw=\"a b\"%41"})"));
    // An answer's cookie text first shows on the following ping. This launch receives the quoted
    // text, the next one sends it and receives the text with the line break, and the last one
    // shows which of the two was kept.
    launch();
    answer("ps", Answer::json(R"({"success":true,"cookies":"&cw=2\r\nX-Injected: 1"})"));
    launch();
    launch();
    const auto last = pings();
    ASSERT_GE(last.size(), 6u);
    // The quotes and the blank are escaped but %41 is left as it is, so the server decodes it to
    // A. Escaping the percent sign again would have changed the value.
    EXPECT_TRUE(last[last.size() - 2].target.ends_with("&cw=%22a%20b%22%41")) << last[last.size() - 2].target;
    EXPECT_EQ(last.back().param("cw"), "\"a b\"A");
    // A stored line break would have ended the request line early and turned the rest of the text
    // into a header.
    for (const auto& request : last) EXPECT_EQ(request.header("X-Injected"), "");
}

TEST_F(CWCrossSelling2ServerBridgeTest, OnlyAnAnswerBelow500DeliversAPing) {
    struct Case {
        int status;
        std::size_t pendingAfter;
    };
    // A 4xx answer counts as delivered, since the service did reply; from 500 up the ping is kept
    // to be sent again.
    const Case cases[] = {{200, 0}, {404, 0}, {400, 0}, {500, 1}, {503, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Each case must start with nothing pending, or the ping kept after the 500 would be
        // counted again for the 503.
        std::filesystem::remove(pendingFile());
        answer("pi", Answer::json(R"({"success":true})", c.status));
        launch();
        EXPECT_EQ(bridge()->pendingPings().size(), c.pendingAfter);
        // The file must agree with the memory at once, because a process may end without warning.
        EXPECT_EQ(platform::KeyedArchive::readArray(pendingFile()).value().size(), c.pendingAfter);
    }

    // The kept ping goes out again with the next one, first.
    server_.clearRequests();
    answer("pi", Answer::json(R"({"success":true})"));
    // The ping kept after the 503, the last case, is still waiting here and goes out ahead of the
    // goal.
    CWCrossSelling2::reachedGoal(3);
    settle();
    EXPECT_EQ(pingKinds(), (Kinds{"pi", "pg"}));
    EXPECT_TRUE(bridge()->pendingPings().empty());
}

TEST_F(CWCrossSelling2ServerBridgeTest, PendingPingsOutliveTheProcessWithoutTheirCookieText) {
    answer("pi", Answer::json(R"({"success":true,"i":5,"cookies":"&cw=1"})"));
    launch();
    // This launch already has an id, so its undelivered ping is a session ping; the goal then
    // joins it in the list.
    launch("http://127.0.0.1:1");
    CWCrossSelling2::reachedGoal(9);
    settle();
    const auto kept = bridge()->pendingPings();
    ASSERT_EQ(identifiers(kept), (Kinds{"ps", "pg"}));
    // In memory a kept ping still has its cookie text and its type; the file holds neither, as the
    // next launch shows.
    EXPECT_EQ(kept[1]->cookies, "&cw=1");
    EXPECT_EQ(kept[1]->pingType, CWCrossSelling2Ping::kGoal);

    // Read back by the next process: the same pings, of no kind and without cookie text.
    launch("http://127.0.0.1:1");
    const auto reread = bridge()->pendingPings();
    ASSERT_EQ(identifiers(reread), (Kinds{"ps", "pg", "ps"}));
    EXPECT_EQ(reread[1]->attributes, kept[1]->attributes);
    EXPECT_EQ(reread[1]->cookies, "");
    EXPECT_EQ(reread[1]->pingType, CWCrossSelling2Ping::kUnknown);

    server_.clearRequests();
    launch();
    // The three kept pings go first, oldest first, then this launch's own session ping.
    EXPECT_EQ(pingKinds(), (Kinds{"ps", "pg", "ps", "ps"}));
    EXPECT_EQ(pings().at(1).param("gi"), "9");
    EXPECT_EQ(pings().at(1).param("cw"), "");
    // The new ping carries the cookie text again because the library's stored state still has it;
    // only the kept pings lost theirs.
    EXPECT_EQ(pings().at(3).param("cw"), "1");
}

TEST_F(CWCrossSelling2ServerBridgeTest, ServiceCertificateIsVerified) {
    zkxtest::TestServer secure(zkxtest::TestServer::Scheme::Https);
    secure.on("GET", Bridge::kPingPath, Answer::json(R"({"success":true,"i":7})"));
    // The test authority is not one the system trusts: no ping gets through.
    launch(secure.baseUrl());
    // The connection fails at the certificate, before a request with the device identifier could
    // be sent.
    EXPECT_TRUE(secure.requests().empty());
    EXPECT_EQ(bridge()->pendingPings().size(), 1u);

    launch(secure.baseUrl(), zkxtest::TestServer::certificateFile());
    EXPECT_EQ(secure.requestsTo(Bridge::kPingPath).size(), 3u);  // both initial pings, then a session
    EXPECT_TRUE(bridge()->pendingPings().empty());
}

TEST_F(CWCrossSelling2ServerBridgeTest, AtMost200PendingPingsAndNeverAGoalDropped) {
    // One goal, one session and one update ping, then token pings up to the limit: 3 + 197 = 200.
    std::vector<platform::KeyedArchive::Object> stored = {ping("pg")->archived(), ping("ps")->archived(),
                                                          ping("pu")->archived()};
    while (stored.size() < Bridge::kMaximumPendingPings) stored.push_back(ping("pk")->archived());
    // writeArray returns an error when it fails, so false means the file was written. It has to be
    // there before the launch that reads it.
    ASSERT_FALSE(platform::KeyedArchive::writeArray(pendingFile(), stored));

    launch("http://127.0.0.1:1");  // adds an initial ping: the session ping goes
    send(ping("pt"));              // the update ping goes
    send(ping("pt"));              // then the oldest of the others
    const auto kinds = identifiers(bridge()->pendingPings());
    ASSERT_EQ(kinds.size(), Bridge::kMaximumPendingPings);
    EXPECT_EQ(kinds.front(), "pg");
    // The initial ping pushes out the session ping and the first pt the update ping. The second pt
    // finds neither left and takes the oldest pk, leaving 197 - 1 = 196. With the goal and the
    // three new pings that is 200 again.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "pk"), 196);
    EXPECT_EQ((Kinds{kinds.end() - 3, kinds.end()}), (Kinds{"pi", "pt", "pt"}));
    EXPECT_EQ(platform::KeyedArchive::readArray(pendingFile()).value().size(), Bridge::kMaximumPendingPings);
}

}  // namespace
