/*
 * Runs the entities manager against a loopback web server and checks when requests leave, what
 * they carry and what the callbacks report. Each test first sets the server's answer, then calls
 * the manager. The two delayed kinds of request are driven by stepping time with
 * loopback_.advance(), while the suggestion test runs the run loop until a callback has reported.
 * Where one test goes through a table of answers, the recorded requests are cleared in each round,
 * so later checks see the latest round alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUEntitiesManager.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/QueryTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using zkxtest::Answer;
using zkxtest::TestServer;

constexpr const char* kRadioListPath = "/api/v2/kestar/radiolist";
constexpr const char* kRecommendedPath = "/api/v2/kestar/recommended";
constexpr const char* kSuggestPath = "/api/v2/kestar/suggest-radio";

class ZKUEntitiesManagerTest : public ::testing::Test {
protected:
    // The suggestion test expects this same text as device_token in its request body, so the two
    // must change together.
    ZKUEntitiesManagerTest() {
        platform::SettingsStore::standard().setObject(ZKUDeviceServicesManager::kDeviceTokenKey,
                                                      "device-token-1");
    }
    // A destructor body runs before the members are destroyed, so work still pending finishes
    // while the server and the manager exist. Work that is not done within 20 seconds fails the
    // test.
    ~ZKUEntitiesManagerTest() override { EXPECT_TRUE(platform::RunLoop::runUntilIdle(20s)); }

    // What a station-list request reported: the ids, or "failure".
    struct Outcome {
        std::vector<std::string> reports;
        // Both blocks capture this, so an Outcome must stay in place until its request has
        // reported.
        ZKUEntitiesManager::RadiosBlock success() {
            return [this](const std::vector<std::shared_ptr<ENTRadio>>& radios) {
                // An empty list would read "none". Otherwise the text starts empty and gains each
                // id and a space, so 21, 4 and 14 give "21 4 14 " with the trailing space that the
                // table expects.
                reports.push_back(zkxtest::idsOf(radios).empty() ? "none" : "");
                for (auto id : zkxtest::idsOf(radios)) reports.back() += std::to_string(id) + " ";
            };
        }
        ZKUEntitiesManager::EmptyBlock failure() {
            return [this] { reports.push_back("failure"); };
        }
    };

    zkxtest::QueryHome home_;
    servicestest::LoopbackService loopback_;
    // Refers into loopback_, which therefore has to be declared first.
    TestServer& server_ = loopback_.server;
    ZKUDeviceServicesManager::ScopedSharedInstanceForTesting deviceServices_;
    ZKUEntitiesManager manager_;
};

TEST_F(ZKUEntitiesManagerTest, StationListsAreAskedASecondLaterAndReadFromTheCatalogue) {
    struct Case {
        Answer answer;
        std::vector<std::string> reports;
    };
    // The text "4" counts as id 4, while null and 1.5 are dropped. A list with no usable id left
    // is a failure, not a success with an empty list.
    const Case cases[] = {
        // Unknown (9999), hidden (31) and malformed ids drop out; order is kept.
        {Answer::json(R"({"radios":[21, 9999, "4", 31, null, 1.5, 14]})"), {"21 4 14 "}},
        {Answer::json(R"({"radios":[9999, 31]})"), {"failure"}},
        {Answer::json(R"({"radios":"21"})"), {"failure"}},
        {Answer::json("{}"), {"failure"}},
        {Answer::json(R"({"radios":[21]})", 500), {"failure"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.body);
        server_.on("GET", kRadioListPath, c.answer);
        server_.on("POST", kRecommendedPath, c.answer);
        server_.clearRequests();
        Outcome youMayLike, recommended;
        manager_.requestYouMayLike("YOUMAYLIKE", youMayLike.success(), youMayLike.failure());
        manager_.requestRecommendedRadios("zirizorevu", recommended.success(), recommended.failure());
        // 900 ms pass with nothing sent, and 100 ms more complete the second. The reports are
        // compared right after that, so this last step must also bring in the answers.
        loopback_.advance(900ms);
        EXPECT_TRUE(server_.requests().empty());
        loopback_.advance(100ms);
        EXPECT_EQ(youMayLike.reports, c.reports);
        EXPECT_EQ(recommended.reports, c.reports);
    }
    // The loop cleared the requests in each round, so at(0) is the request of the last case. The
    // brackets of list[] travel percent-encoded.
    auto list = server_.requestsTo(kRadioListPath).at(0);
    EXPECT_EQ(list.query, "list%5B%5D=YOUMAYLIKE");
    EXPECT_EQ(list.header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
    EXPECT_EQ(json::parse(server_.requestsTo(kRecommendedPath).at(0).body),
              (json{{"country_code", "us"}, {"locale", "en_US"}, {"app_codename", "zirizorevu"}}));
}

TEST_F(ZKUEntitiesManagerTest, SuggestedRadioSucceedsUnlessTheServiceSaysOtherwise) {
    ZKUDefaults::setLoginUserToken("user-token-1");
    struct Case {
        Answer answer;
        const char* report;
    };
    // An "error" that is 1 or true fails, and so does status 500 even with "error":0. An
    // "error_code" of 3 does not count here, and an empty body is a success.
    const Case cases[] = {
        {Answer::json(R"({"error":0})"), "success"},
        {Answer::json(R"({"error_code":3})"), "success"},
        {Answer::json(""), "success"},
        {Answer::json(R"({"error":1})"), "failure"},
        {Answer::json(R"({"error":true})"), "failure"},
        {Answer::json(R"({"error":0})", 500), "failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.body);
        server_.on("POST", kSuggestPath, c.answer);
        server_.clearRequests();
        std::vector<std::string> reports;
        manager_.sendSuggestedRadioWithName(
            "Radio Test", "https://radio.test", "http://stream.radio.test/live.mp3",
            [&] { reports.push_back("success"); }, [&] { reports.push_back("failure"); });
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !reports.empty(); }, 20s));
        // The first wait ends at the first report. Running on until idle lets a second, unwanted
        // report arrive, which the one-element comparison then catches.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(20s));
        EXPECT_EQ(reports, std::vector<std::string>{c.report});
        auto requests = server_.requestsTo(kSuggestPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(json::parse(requests[0].body), (json{{"name", "Radio Test"},
                                                       {"website", "https://radio.test"},
                                                       {"stream_url", "http://stream.radio.test/live.mp3"},
                                                       {"app_codename", "zirizorevu"},
                                                       {"user_token", "user-token-1"},
                                                       {"device_token", "device-token-1"}}));
    }
}

TEST_F(ZKUEntitiesManagerTest, AdSettingsAreAskedAfterATenthOfASecond) {
    server_.on("GET", "/api/v2/kestar/adsettings", Answer::json(R"({"error_code":0,"ad":{}})"));
    // Stays empty until the block is called, which tells "not called yet" apart from a JSON null
    // answer.
    std::optional<json> answer;
    manager_.requestAdSettings("zirizorevu", "en_US", [&](const json& value) { answer = value; });
    loopback_.advance(99ms);
    EXPECT_TRUE(server_.requests().empty());
    // 99 ms and 1 ms make up the full 100 ms delay.
    loopback_.advance(1ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, json::parse(R"({"error_code":0,"ad":{}})"));
    EXPECT_EQ(server_.requests().at(0).query, "app_codename=zirizorevu");
}

}  // namespace
