// The web-service clients against the loopback test server: what a request carries, how answers
// are reported, cancellation, and public-key pinning.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/api/ZKXPublicKeyPinning.h"
#include "ZKXDataProvider/api/ZKXQueryString.h"
#include "ZKXDataProvider/api/ZKXSearchOrbelinAPIManager.h"
#include "ZKXDataProvider/api/ZKXStatsOrbelinAPIManager.h"
#include "ZKXDataProvider/api/ZKXoBHTTPSessionManager.h"
#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using zkxtest::Answer;
using zkxtest::Outcome;
using zkxtest::ScopedEnv;
using zkxtest::ScopedWebService;
using zkxtest::TestHome;
using zkxtest::TestServer;
using GetData = ZKXorbelinAPIManager::GetData;
using PostData = ZKXorbelinAPIManager::PostData;

TEST(WebServiceClient, QueryStrings) {
    struct Case {
        json parameters;
        const char* query;
    };
    const Case cases[] = {
        {json{{"b", 2}, {"a", "x y"}}, "a=x%20y&b=2"},
        {nullptr, ""},
        {json::object(), ""},
        {json{{"full", true}, {"off", false}, {"n", -7}, {"half", 0.5}, {"three", 3.0}},
         "full=1&half=0.5&n=-7&off=0&three=3"},
        {json{{"ids", {3, 1, 2}}}, "ids%5B%5D=3&ids%5B%5D=1&ids%5B%5D=2"},
        {json{{"m", {{"z", 1}, {"a", {{"deep", "v"}}}}}}, "m%5Ba%5D%5Bdeep%5D=v&m%5Bz%5D=1"},
        {json{{"l", json::array({json::array({1})})}}, "l%5B%5D%5B%5D=1"},
        {json{{"empty", json::array()}, {"none", json::object()}, {"k", "v"}}, "k=v"},
        {json{{"nothing", nullptr}}, "nothing"},
        {json{{"chars", ":#[]@!$&'()*+,;="}}, "chars=%3A%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {json{{"kept", "a-b.c_d~e/f?g"}}, "kept=a-b.c_d~e/f?g"},
        {json{{"utf8", "\xC3\xA9t\xC3\xA9"}, {"%", "100%"}}, "%25=100%25&utf8=%C3%A9t%C3%A9"},
        {json{{"app_version", "1.2 (3)"}}, "app_version=1.2%20%283%29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        EXPECT_EQ(ZKXQueryString::fromParameters(c.parameters), c.query);
    }
    EXPECT_THROW(ZKXQueryString::fromParameters(json::array({1})), std::invalid_argument);
}

TEST(WebServiceClient, RequestsCarryTheServiceHeadersAndParameters) {
    TestHome home;
    ScopedEnv language("LANGUAGE", "fr_FR:de:en_GB:it:es:pt:nl");
    TestServer server(TestServer::Scheme::Https);
    ScopedWebService service(server);
    server.on("GET", "/api/v2/kestar/radios", Answer::json(R"({"error_code":0})"));
    server.on("POST", "/api/v2/kestar/accounts/login", Answer::json(R"({"error_code":0})"));
    server.on("GET", "/api/v2/search", Answer::json("{}"));
    server.on("POST", "/api/v2/kestar/statistics", Answer::json("{}"));

    Outcome get;
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
        "radios", GetData{{{"timestamp", "17"}, {"filter", {{"genre", {4, 5}}, {"city", 9}}}, {"q", "x y"}}},
        get.success(), get.failure());
    ASSERT_TRUE(get.wait());
    Outcome post;
    const json body = {{"email", "a@b.c"}, {"nested", {{"list", {1, "two", nullptr}}}}, {"flag", true}};
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("accounts/login", PostData{body},
                                                              post.success(), post.failure());
    ASSERT_TRUE(post.wait());
    ZKXSearchOrbelinAPIManager search;
    Outcome searched;
    search.engineWithPath("search", GetData{{{"text", "rock"}}}, searched.success(), searched.failure());
    ASSERT_TRUE(searched.wait());
    ZKXStatsOrbelinAPIManager stats;
    Outcome counted;
    stats.engineWithPath("statistics", PostData{{{"items", json::array()}}}, counted.success(),
                         counted.failure());
    ASSERT_TRUE(counted.wait());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target,
              "/api/v2/kestar/"
              "radios?filter%5Bcity%5D=9&filter%5Bgenre%5D%5B%5D=4&filter%5Bgenre%5D%5B%5D=5&q=x%20y&"
              "timestamp=17");
    EXPECT_EQ(requests[1].target, "/api/v2/kestar/accounts/login");
    EXPECT_EQ(json::parse(requests[1].body), body);
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[2].target, "/api/v2/search?text=rock");
    EXPECT_EQ(requests[3].target, "/api/v2/kestar/statistics");
    EXPECT_EQ(requests[3].header("Content-Type"), "application/json");

    char scale[16];
    std::snprintf(scale, sizeof scale, "%0.2f", platform::DeviceFacts::screen().scale);
    const std::string agent = platform::AppInfo::executableName() + "/" + platform::AppInfo::shortVersion() +
                              " (" + platform::DeviceFacts::model() + "; iOS " +
                              platform::DeviceFacts::osVersion() + "; Scale/" + scale + ")";
    for (const auto& request : requests) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
        EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
        EXPECT_EQ(request.header("Accept-Language"),
                  "fr-FR;q=1, de;q=0.9, en-GB;q=0.8, it;q=0.7, es;q=0.6, pt;q=0.5");
        EXPECT_EQ(request.header("User-Agent"), agent);
    }
    EXPECT_EQ(requests[0].header("Content-Type"), "");
    EXPECT_EQ(ZKXorbelinAPIManager::authenticationToken(), std::string("Token ") + zkxtest::kTestToken);
}

TEST(WebServiceClient, TheDataLayersOwnSessionUsesItsSettings) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    ScopedWebService service(server);
    const auto& settings = ZKXDataProviderSettings::sharedInstance();
    EXPECT_EQ(settings.hostUrl(), server.baseUrl());
    EXPECT_EQ(settings.host(), "127.0.0.1");
    EXPECT_EQ(settings.baseURLPath(), "/api/v1/kestar/");
    EXPECT_EQ(settings.authenticationToken(), std::string("Token ") + zkxtest::kTestToken);
    EXPECT_EQ(settings.databaseInitScriptFilePath().filename(), "KestarOSX_InitScript.sql");

    server.on("GET", "/api/v1/kestar/radios", Answer::json(R"({"error_code":0})"));
    ZKXoBHTTPSessionManager client;
    Outcome get;
    client.engineWithPath("radios", GetData{{{"timestamp", "0"}}}, get.success(), get.failure());
    ASSERT_TRUE(get.wait());
    EXPECT_TRUE(get.succeeded);
    const auto requests = server.requestsTo("/api/v1/kestar/radios");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");
}

TEST(WebServiceClient, UserAgentIsTransliteratedToAscii) {
    using Configuration = ZKXHTTPSession::Configuration;
    EXPECT_EQ(Configuration::userAgentText("Kestar", "1.0", "x86_64", "12", 2),
              "Kestar/1.0 (x86_64; iOS 12; Scale/2.00)");
    EXPECT_EQ(Configuration::userAgentText("Rádio Zürich", "2.1", "Gerät Straße", "12", 3),
              "Radio Zurich/2.1 (Gerat Strasse; iOS 12; Scale/3.00)");
    EXPECT_EQ(Configuration::userAgentText("Радио", "1", "Ωmega\x01", "1", 1.5),
              "Radio/1 (Omega; iOS 1; Scale/1.50)");
}

TEST(WebServiceClient, AnswersReachOneBlockOnTheMainQueue) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    ScopedWebService service(server);
    struct Case {
        const char* name;
        Answer answer;
        bool succeeds;
        std::optional<json> value;  // success: the value handed over
        long errorCode;             // failure: the code of the error
    };
    const Case cases[] = {
        {"map", Answer::json(R"({"error_code":0,"a":null,"b":[1]})"), true,
         json{{"error_code", 0}, {"a", nullptr}, {"b", {1}}}, 0},
        {"service error code", Answer::json(R"({"error_code":1})"), true, json{{"error_code", 1}}, 0},
        {"empty body", Answer::json(""), true, std::nullopt, 0},
        {"single blank", Answer::json(" "), true, std::nullopt, 0},
        {"status 201", Answer::json("[1,2]", 201), true, json{1, 2}, 0},
        {"text/json", Answer{.contentType = "text/json", .body = "{}"}, true, json::object(), 0},
        {"text/javascript", Answer{.contentType = "text/javascript; charset=utf-8", .body = "{}"}, true,
         json::object(), 0},
        {"charset", Answer{.contentType = "Application/JSON; charset=UTF-8", .body = "{}"}, true,
         json::object(), 0},
        {"gzip", Answer{.contentType = "application/json", .body = R"({"zipped":true})", .gzip = true}, true,
         json{{"zipped", true}}, 0},
        {"500 with JSON", Answer::json(R"({"error_code":5})", 500), false, std::nullopt, -1011},
        {"404", Answer::json("{}", 404), false, std::nullopt, -1011},
        {"html", Answer{.contentType = "text/html", .body = "<html></html>"}, false, std::nullopt, -1016},
        {"no content type", Answer{.contentType = "", .body = "{}"}, false, std::nullopt, -1016},
        {"not JSON", Answer::json("{\"open\":"), false, std::nullopt, -1017},
        // Refused before a document is built: walking one would overflow the stack.
        {"nested 100,000 deep", Answer::json(std::string(100000, '[') + std::string(100000, ']')), false,
         std::nullopt, -1017},
        {"broken body", Answer{.contentType = "application/json", .body = "{}", .contentLength = 100}, false,
         std::nullopt, -1005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/api/v2/kestar/answer", c.answer);
        Outcome outcome;
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("answer", GetData{}, outcome.success(),
                                                                  outcome.failure());
        ASSERT_TRUE(outcome.wait());
        // Anything further would have been queued by now.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainQueue);
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(outcome.answer, c.value);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, "NSURLErrorDomain");
            EXPECT_EQ(outcome.error->code, c.errorCode);
        }
    }
}

TEST(WebServiceClient, TransportFailuresUseTheUrlErrorCodes) {
    TestHome home;
    int freePort = 0;
    {
        TestServer gone;
        freePort = gone.port();
    }
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(
        zkxtest::webServiceSettings("http://127.0.0.1:" + std::to_string(freePort)));
    ZKXStatsOrbelinAPIManager client;
    Outcome outcome;
    client.engineWithPath("statistics", PostData{{{"a", 1}}}, outcome.success(), outcome.failure());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, -1004);
    EXPECT_TRUE(outcome.onMainQueue);
}

TEST(WebServiceClient, BlocksLeftEmptyAreSkipped) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    ScopedWebService service(server);
    server.on("GET", "/api/v2/kestar/ok", Answer::json("{}"));
    server.on("GET", "/api/v2/kestar/bad", Answer::json("{}", 500));
    auto client = ZKXAPIorbelinAPIManager::sharedInstance();
    client->engineWithPath("ok", GetData{}, nullptr, nullptr);
    client->engineWithPath("bad", GetData{}, nullptr, nullptr);
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(20)));
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
}

TEST(WebServiceClient, ACancelledRequestCallsNeitherBlock) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    ScopedWebService service(server);
    server.on("GET", "/api/v2/kestar/slow", Answer::stalled());
    server.on("GET", "/api/v2/kestar/quick", Answer::json("{}"));
    auto client = ZKXAPIorbelinAPIManager::sharedInstance();

    // Cancelled while the server holds the answer back: the transfer is aborted.
    Outcome slow;
    auto slowTask = client->engineWithPath("slow", GetData{}, slow.success(), slow.failure());
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
    slowTask->cancel();
    EXPECT_TRUE(slowTask->isCancelled());
    // Idle once the aborted transfer's thread has finished.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(slow.calls, 0);

    // Cancelled before the main queue ran: the answer may be in already, and is still dropped.
    Outcome quick;
    auto quickTask = client->engineWithPath("quick", GetData{}, quick.success(), quick.failure());
    ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(20)));
    quickTask->cancel();
    ASSERT_TRUE(platform::RunLoop::runUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(quick.calls, 0);
}

TEST(WebServiceClient, ServersAreVerifiedAndPinned) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    server.on("GET", "/api/v2/kestar/x", Answer::json("{}"));
    const std::string pin = zkxtest::pinOfCertificate(TestServer::certificateFile());
    struct Case {
        const char* name;
        json pins;
        bool trusted;  // the test certificate is a trusted authority
        bool succeeds;
    };
    const Case cases[] = {
        {"pinned", json{zkxtest::unrelatedPin(), pin}, true, true},
        {"pinning off", json::array(), true, true},
        {"trusted but not pinned", json{zkxtest::unrelatedPin()}, true, false},
        {"only invalid pins", json{"sha256//short", pin + "x"}, true, false},
        {"pins not a list", json(pin), true, false},
        {"pinned but not trusted", json{pin}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        platform::DeploymentSettings::ScopedReplacementForTesting deployment(
            zkxtest::webServiceSettings(server.baseUrl(), c.pins, c.trusted));
        ZKXAPIorbelinAPIManager client;
        Outcome outcome;
        client.engineWithPath("x", GetData{{{"secret", "token"}}}, outcome.success(), outcome.failure());
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        if (!c.succeeds) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, -1202);
            // Refused during the handshake: not one byte of the request reached the server.
            EXPECT_TRUE(server.requests().empty());
        }
    }
}

TEST(WebServiceClient, PinnedKeyDoesNotExcuseAWrongHostName) {
    TestServer server(TestServer::Scheme::Https);
    server.on("GET", "/x", Answer::text("ok"));
    const auto pinning =
        ZKXPublicKeyPinning::fromSetting(json{zkxtest::pinOfCertificate(TestServer::certificateFile())});
    const std::string port = std::to_string(server.port());
    // The certificate names 127.0.0.1 and localhost, not this name.
    platform::curl::CurlSlist resolve;
    resolve.append(("localhost.invalid:" + port + ":127.0.0.1").c_str());
    struct Case {
        std::string url;
        CURLcode code;
    };
    const Case cases[] = {
        {"https://localhost.invalid:" + port + "/x", CURLE_PEER_FAILED_VERIFICATION},
        {server.url("/x"), CURLE_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        server.clearRequests();
        platform::curl::CurlEasy easy;
        platform::curl::CurlReceived received;
        platform::curl::CurlSetup{.userAgent = "test"}.apply(easy, c.url, received);
        easy.setOption(CURLOPT_CAINFO, TestServer::certificateFile().c_str());
        easy.setOption(CURLOPT_RESOLVE, resolve.get());
        pinning.install(easy);
        EXPECT_EQ(easy.perform(), c.code);
        EXPECT_EQ(server.requests().size(), c.code == CURLE_OK ? 1u : 0u);
    }
}

TEST(WebServiceClient, PinTexts) {
    const std::string valid = "sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {valid, true},
        {"sha1//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", false},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", false},
        {"sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8", false},
        {"sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh==", false},
        {"sha256//AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd*h8=", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZKXPublicKeyPinning::parsePin(c.text).has_value(), c.valid);
    }
    auto digest = ZKXPublicKeyPinning::parsePin(valid);
    ASSERT_TRUE(digest);
    for (std::size_t i = 0; i < digest->size(); ++i) EXPECT_EQ((*digest)[i], i);
    EXPECT_FALSE(ZKXPublicKeyPinning::fromSetting(nullptr).isEnabled());
    EXPECT_FALSE(ZKXPublicKeyPinning::fromSetting(json::array()).isEnabled());
    EXPECT_TRUE(ZKXPublicKeyPinning::fromSetting(json{"nonsense"}).isEnabled());
}

TEST(WebServiceClient, AnswersAreCappedAsTheyArriveAndDecoded) {
    TestHome home;
    TestServer server(TestServer::Scheme::Https);
    json settings = zkxtest::webServiceSettings(server.baseUrl());
    settings["web_service"]["answer_limit_bytes"] = 65536;
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(settings);
    ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting shared;
    // A mebibyte of blanks: about a kilobyte once compressed.
    const std::string big = "[" + std::string(1 << 20, ' ') + "]";
    struct Case {
        const char* name;
        Answer answer;
        std::size_t requestLimit;  // 0: the client's
        long errorCode;            // 0: success
    };
    const Case cases[] = {
        {"within the limit", Answer::json("[1]"), 0, 0},
        {"larger than the limit", Answer::json(big), 0, -1103},
        {"inflating past the limit", Answer{.contentType = "application/json", .body = big, .gzip = true}, 0,
         -1103},
        {"a request that takes more", Answer{.contentType = "application/json", .body = big, .gzip = true},
         2 << 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/api/v2/kestar/answer", c.answer);
        Outcome outcome;
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("answer", GetData{}, outcome.success(),
                                                                  outcome.failure(), c.requestLimit);
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.succeeded, c.errorCode == 0);
        if (c.errorCode != 0) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, c.errorCode);
            EXPECT_EQ(outcome.error->localizedDescription(),
                      "The answer is larger than the limit of 65536 bytes");
        }
    }
}

TEST(WebServiceClient, TheTokenTravelsOverHttpsOnly) {
    struct Case {
        std::string base;
        long errorCode;  // 0: accepted
    };
    // This machine is written literally; names that only start like it are other hosts.
    const Case cases[] = {
        {"https://api.example", 0},
        {"https://api.example:8443/", 0},
        {"http://127.0.0.1:8080", 0},
        {"http://localhost:8080", 0},
        {"http://api.example", -1022},
        {"http://10.0.0.1:8080", -1022},
        {"https://api.example/v1", -1000},
        {"https://api.example/?x=1", -1000},
        {"https://api.example#top", -1000},
        {"https://me:secret@api.example", -1000},
        {"ftp://api.example", -1000},
        {"api.example", -1000},
        {"http://127.45.6.7:8080", 0},
        {"http://[::1]:8080", 0},
        {"http://[0:0:0:0:0:0:0:1]", 0},
        {"http://127.attacker.invalid", -1022},
        {"http://127.0.0.1.a.invalid", -1022},
        {"http://localhost.a.invalid", -1022},
        {"http://[::ffff:127.0.0.1]", -1022},
        {"http://128.0.0.1", -1022},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const auto error = ZKXHTTPSession::checkBaseAddress(c.base);
        EXPECT_EQ(error ? error->code : 0, c.errorCode);
        if (error) {
            EXPECT_EQ(error->domain, "NSURLErrorDomain");
        }
    }

    TestHome home;
    TestServer plain;
    TestServer secure(TestServer::Scheme::Https);
    plain.on("GET", "/api/v2/kestar/answer", Answer::json("{}"));
    secure.on("GET", "/api/v2/kestar/answer", Answer::redirect(plain.url("/api/v2/kestar/answer")));
    ScopedWebService service(secure);
    Outcome redirected;
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("answer", GetData{}, redirected.success(),
                                                              redirected.failure());
    ASSERT_TRUE(redirected.wait());
    EXPECT_FALSE(redirected.succeeded);
    EXPECT_TRUE(plain.requests().empty()) << "followed a redirect from HTTPS to plain HTTP";

    platform::DeploymentSettings::ScopedReplacementForTesting deployment(
        zkxtest::webServiceSettings("http://api.kestar.invalid"));
    ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting shared;
    Outcome refused;
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("answer", GetData{}, refused.success(),
                                                              refused.failure());
    ASSERT_TRUE(refused.wait());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, -1022);
}

TEST(WebServiceClient, ARequestEndsAtItsDeadlineHoweverSlowlyItsServerAnswers) {
    struct Case {
        const char* name;
        nlohmann::json setting;  // "request_timeout_seconds"; null: absent
        std::chrono::seconds deadline;
    };
    const Case cases[] = {
        {"the default", nullptr, std::chrono::seconds(60)},
        {"the deployment's", 5, std::chrono::seconds(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        TestServer server(TestServer::Scheme::Https);
        // Two bytes every 200 ms: never silent long enough for the silence limit.
        server.on("GET", "/api/v2/kestar/slow",
                  Answer{.contentType = "application/json",
                         .body = std::string(100000, ' '),
                         .trickleBytes = 2,
                         .trickleInterval = std::chrono::milliseconds(200)});
        auto settings = zkxtest::webServiceSettings(server.baseUrl());
        if (!c.setting.is_null()) settings["web_service"]["request_timeout_seconds"] = c.setting;
        platform::DeploymentSettings::ScopedReplacementForTesting deployment(settings);
        auto clock = std::make_shared<platform::VirtualClock>();
        platform::ScopedClock useClock(clock);
        ZKXAPIorbelinAPIManager::ScopedSharedInstanceForTesting shared;

        Outcome slow;
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath("slow", GetData{}, slow.success(),
                                                                  slow.failure());
        ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(20)));
        clock->advance(c.deadline + std::chrono::seconds(1));
        ASSERT_TRUE(slow.wait()) << "the trickling answer was still awaited past the deadline";
        ASSERT_TRUE(slow.error);
        EXPECT_EQ(slow.error->code, -1001);
        EXPECT_TRUE(slow.error->localizedDescription().starts_with(
            "Operation timed out after " + std::to_string(c.deadline.count()) + " seconds"))
            << slow.error->localizedDescription();
    }
}

TEST(WebServiceClient, AClientWithoutASessionRefusesRequests) {
    ZKXorbelinAPIManager plain;
    EXPECT_EQ(plain.sessionManager(), nullptr);
    EXPECT_EQ(plain.baseURLPath(), "/api/v2/kestar/");
    EXPECT_THROW(plain.engineWithPath("x", GetData{}, nullptr, nullptr), std::logic_error);
}

}  // namespace
