/*
 * Runs ZKUDeviceServicesManager against a local HTTPS server and checks the requests it sends, the
 * answers it accepts and what it stores. Registration yields a device token, which is kept in the
 * settings; sending a push token and asking for the home tabs both include it in their bodies.
 * Answers arrive through the main loop, so a test starts a call, runs the loop until the expected
 * effect is seen, then runs it until idle to let anything unexpected show up. The console is
 * captured throughout, so that tokens in the log can be detected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUDeviceServicesManager.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using nlohmann::json;
using platform::SettingsStore;
using zkxtest::Answer;
using zkxtest::TestServer;

constexpr const char* kRegisterDevicePath = "/api/v2/kestar/accounts/register-device";
constexpr const char* kPushPath = "/api/v2/kestar/push-token";

class ZKUDeviceServicesManagerTest : public servicestest::ServicesTest {
protected:
    // Runs after every test of this fixture, while the captured console still exists, so each of
    // them also checks the log. It looks for one fixed string, so tests must use "device-token-1"
    // as the token for the check to mean anything. A destructor can use EXPECT but not ASSERT,
    // which returns from the function.
    ~ZKUDeviceServicesManagerTest() override {
        EXPECT_EQ(log().find("device-token-1"), std::string::npos) << "a token reached the log";
    }

    // Everything logged so far, a line each.
    std::string log() const {
        std::string text;
        for (const auto& line : console_.lines()) text += line + "\n";
        return text;
    }

    // Calls requestDeviceTokenIfNeeded and runs the main loop until its block ran.
    std::vector<std::string> requestTokens(int calls) {
        // The blocks write into this local variable by reference, so the loop has to run until
        // they are done before the function returns.
        std::vector<std::string> tokens;
        // All calls are made before the loop runs, so with more than one they overlap: the later
        // ones find the first registration still under way.
        for (int i = 0; i < calls; ++i) {
            manager_->requestDeviceTokenIfNeeded(
                [&tokens](const std::string& token) { tokens.push_back(token); });
        }
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return tokens.size() >= std::size_t(calls); },
                                                std::chrono::seconds(20)));
        // Gives a block that is called twice the time to do so; the extra token then makes the
        // result longer than the caller expects.
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        return tokens;
    }

    std::optional<json> storedToken() { return SettingsStore::standard().objectForKey("UDKeyDeviceToken"); }

    // Members are built in this order and destroyed in reverse. The console comes first to catch
    // all output, the server must exist before the service that refers to it, and the manager
    // comes last so that it is gone before the things it talks to.
    zkxtest::ScopedConsoleCapture console_;
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    std::shared_ptr<ZKUDeviceServicesManager> manager_ = std::make_shared<ZKUDeviceServicesManager>();
};

TEST_F(ZKUDeviceServicesManagerTest, AStoredTokenAnswersAtOnceWithoutARequest) {
    SettingsStore::standard().setObject("UDKeyDeviceToken", "device-token-1");
    std::vector<std::string> tokens;
    manager_->requestDeviceTokenIfNeeded([&](const std::string& token) { tokens.push_back(token); });
    // Checked before the loop has run, so the block must have been called inside
    // requestDeviceTokenIfNeeded itself.
    EXPECT_EQ(tokens, std::vector<std::string>{"device-token-1"});
    // A request started by mistake would get its chance to go out here, before the server's list
    // is found empty.
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKUDeviceServicesManagerTest, RegistrationSendsTheDeviceFactsAndKeepsTheToken) {
    // A locale without a region, to show that the body then carries an empty country_code and does
    // not leave the field out.
    zkxtest::ScopedEnv locale("LC_ALL", "pt.UTF-8");
    zkxtest::ScopedEnv size("ZKX_SCREEN_SIZE", "320x568");
    server_.on("POST", kRegisterDevicePath,
               Answer::json(R"({"error_code":0,"device_token":"device-token-1"})"));
    EXPECT_EQ(requestTokens(1), std::vector<std::string>{"device-token-1"});
    EXPECT_EQ(storedToken(), json("device-token-1"));

    auto requests = server_.requestsTo(kRegisterDevicePath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
    auto body = json::parse(requests[0].body);
    EXPECT_EQ(body, (json{{"screen_width", 320.0},
                          {"screen_height", 568.0},
                          {"serial_number", ZKUDeviceInfo::serialNumber()},
                          {"device_type", "ios"},
                          {"os_version", platform::DeviceFacts::osVersion()},
                          {"locale", "pt"},
                          {"hardware_model", platform::DeviceFacts::model()},
                          {"country_code", ""},
                          {"app_codename", "zirizorevu"},
                          {"app_version", platform::AppInfo::shortVersion()}}));
    // The comparison above cannot see this, because nlohmann::json treats 320 and 320.0 as equal.
    // The width must be sent as a floating-point number.
    EXPECT_TRUE(body["screen_width"].is_number_float());

    // Later calls answer from the store.
    EXPECT_EQ(requestTokens(1), std::vector<std::string>{"device-token-1"});
    // The count is still 1 after the second call, so its token came from the settings.
    EXPECT_EQ(server_.requestsTo(kRegisterDevicePath).size(), 1u);
}

TEST_F(ZKUDeviceServicesManagerTest, FailedRegistrationsStoreNothingAndTheNextCallAsksAgain) {
    // A token is accepted when the answer is a JSON object with a good status, no error code other
    // than 0, and a token that is a non-empty string. Each row breaks one of these conditions. The
    // rows with error code 3 and with status 500 carry a usable token, which must be refused all
    // the same.
    const Answer failures[] = {
        Answer::json(R"({"error_code":0})"),
        Answer::json(R"({"device_token":null})"),
        Answer::json(R"({"device_token":""})"),
        Answer::json(R"({"device_token":42})"),
        Answer::json(R"({"error_code":3,"device_token":"device-token-1"})"),
        Answer::json(R"(["device_token"])"),
        Answer::json(R"({"device_token":"device-token-1"})", 500),
        Answer::text("device_token"),
    };
    // The server's list is not cleared between rows, so the total must grow by one each time. A
    // manager that remembered the failure, or still believed a registration was running, would
    // send nothing and stop the count.
    std::size_t sent = 0;
    for (const auto& answer : failures) {
        SCOPED_TRACE(answer.body);
        server_.on("POST", kRegisterDevicePath, answer);
        // The block is called on failure too, with an empty token, so callers must check for ""
        // before using it.
        EXPECT_EQ(requestTokens(1), std::vector<std::string>{""});
        EXPECT_EQ(storedToken(), std::nullopt);
        EXPECT_EQ(server_.requestsTo(kRegisterDevicePath).size(), ++sent);
    }
    // A wrong-typed error code counts as absent.
    server_.on("POST", kRegisterDevicePath,
               Answer::json(R"({"error_code":"x","device_token":"device-token-1"})"));
    EXPECT_EQ(requestTokens(1), std::vector<std::string>{"device-token-1"});
}

TEST_F(ZKUDeviceServicesManagerTest, ARefusedConnectionGivesTheEmptyToken) {
    // A server that has gone away refuses the connection.
    auto closed = std::make_unique<TestServer>(TestServer::Scheme::Https);
    // The service is pointed at the server while it is still up, and the server is closed before
    // the first request, so the connection fails instead of getting an answer.
    zkxtest::ScopedWebService service(*closed);
    auto manager = std::make_shared<ZKUDeviceServicesManager>();
    closed.reset();
    std::vector<std::string> tokens;
    manager->requestDeviceTokenIfNeeded([&](const std::string& token) { tokens.push_back(token); });
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !tokens.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(tokens, std::vector<std::string>{""});
    EXPECT_EQ(storedToken(), std::nullopt);
}

TEST_F(ZKUDeviceServicesManagerTest, CallsDuringARegistrationShareItsAnswer) {
    server_.on("POST", kRegisterDevicePath, Answer::json(R"({"device_token":"device-token-1"})"));
    // The first call starts the registration and the other two wait for its result, so three
    // blocks get the token from one request.
    EXPECT_EQ(requestTokens(3),
              (std::vector<std::string>{"device-token-1", "device-token-1", "device-token-1"}));
    EXPECT_EQ(server_.requestsTo(kRegisterDevicePath).size(), 1u);
}

TEST_F(ZKUDeviceServicesManagerTest, PushTokenIsSentCleaned) {
    // With a token already stored, no registration is needed and the push request is the sole
    // traffic.
    SettingsStore::standard().setObject("UDKeyDeviceToken", "device-token-1");
    server_.on("POST", kPushPath, Answer::json("{}"));
    struct Case {
        std::optional<std::string> push;
        std::optional<std::string> firebase;
        std::optional<json> sent;
    };
    // Angle brackets and spaces are removed from the push token: "<0a1b2c3d 4e5f6071 8293a4b5>" is
    // sent as "0a1b2c3d4e5f60718293a4b5". A missing Firebase token is sent as "". Without a push
    // token nothing is sent, even when there is a Firebase token.
    const Case cases[] = {
        {"<0a1b2c3d 4e5f6071 8293a4b5>", std::nullopt,
         json{{"app_codename", "zirizorevu"},
              {"device_token", "device-token-1"},
              {"push_token", "0a1b2c3d4e5f60718293a4b5"},
              {"firebase_push_token", ""}}},
        {"abc", "fb:1",
         json{{"app_codename", "zirizorevu"},
              {"device_token", "device-token-1"},
              {"push_token", "abc"},
              {"firebase_push_token", "fb:1"}}},
        {std::nullopt, "fb:1", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row then counts its own request and not those of the rows before.
        server_.clearRequests();
        manager_->sendPushToken(c.push, c.firebase);
        // Waits just for rows that expect a request. For the others there is nothing to wait for,
        // so the idle run below has to show that none is sent.
        if (c.sent) {
            ASSERT_TRUE(server_.waitForRequests(1, std::chrono::seconds(20)));
        }
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        auto requests = server_.requestsTo(kPushPath);
        if (!c.sent) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(json::parse(requests[0].body), *c.sent);
    }
    EXPECT_NE(log().find("Push token was sent"), std::string::npos);
}

TEST_F(ZKUDeviceServicesManagerTest, PushTokenWaitsForTheRegistrationAndNeedsACodeName) {
    server_.on("POST", kRegisterDevicePath, Answer::json(R"({"device_token":"device-token-1"})"));
    server_.on("POST", kPushPath, Answer::json("{}"));
    // No device token is stored yet, so this call has to register first and send the push token
    // once the answer is there.
    manager_->sendPushToken("<ab cd>");
    ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requestsTo(kPushPath).empty(); },
                                            std::chrono::seconds(20)));
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    auto paths = std::vector<std::string>{};
    for (const auto& request : server_.requests()) paths.push_back(request.path);
    // The order is part of the check: the push request needs the device token that the
    // registration returns.
    EXPECT_EQ(paths, (std::vector<std::string>{kRegisterDevicePath, kPushPath}));
    EXPECT_EQ(json::parse(server_.requestsTo(kPushPath)[0].body)["device_token"], "device-token-1");

    // An empty code name is still a code name: the token goes out with it.
    server_.clearRequests();
    {
        zkxtest::ScopedCodeName emptyName("");
        manager_->sendPushToken("<ab cd>");
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requestsTo(kPushPath).empty(); },
                                                std::chrono::seconds(20)));
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(json::parse(server_.requestsTo(kPushPath)[0].body)["app_codename"], "");
    }

    // Without an application code name nothing is sent.
    server_.clearRequests();
    // Removes the delegate, so there is no code name at all, unlike the empty one above. The
    // request is dropped, not sent with an empty field.
    ZKXConstraintManager::sharedInstance().setDelegate({});
    manager_->sendPushToken("<ab cd>");
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ZKUDeviceServicesManagerTest, HomeTabsAreAskedWithTheDeviceAndTheUser) {
    zkxtest::ScopedEnv locale("LC_ALL", "pt_PT.UTF-8");
    // The language sent is "en" although the locale is "pt_PT", so the two fields of the body come
    // from separate settings.
    zkxtest::ScopedEnv language("LANGUAGE", "pt_PT:en");
    SettingsStore::standard().setObject("UDKeyDeviceToken", "device-token-1");
    // Must follow the change of LC_ALL, since the country registered here is the region of the
    // locale, "PT".
    ZKUDefaults::registerAppDefaults();
    ZKUDefaults::setLoginUserToken("user-token-1");
    auto portugal = std::make_shared<ENTCountry>();
    portugal->countryID = 171;
    portugal->countryCode = "pt";
    // This manager gets its own lookups in place of the catalogue database. The first finds no
    // China; the second answers just to "PT" in upper case, the form in which the code is
    // registered.
    auto manager = std::make_shared<ZKUDeviceServicesManager>(ZKUDefaults::CountryCatalogue{
        [] { return std::shared_ptr<ENTCountry>(); },
        [portugal](const std::string& code) { return code == "PT" ? portugal : nullptr; }});

    struct Case {
        Answer answer;
        bool called;
    };
    // The block is called when the answer has a good status and "tabs" is an array. The last row
    // has a valid, empty array but status 500, so the status alone must stop it.
    const Case cases[] = {
        {Answer::json(R"({"tabs":[{"key":"COUNTRY_TOP"},{"key":"RECENTS"}]})"), true},
        {Answer::json(R"({"tabs":null})"), false},
        {Answer::json(R"({"tabs":"COUNTRY_TOP"})"), false},
        {Answer::json(R"({"error_code":0})"), false},
        {Answer::json(R"({"tabs":[]})", 500), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.body);
        server_.on("POST", "/api/v2/kestar/home-tabs", c.answer);
        server_.clearRequests();
        // Stays empty unless the block is called, which keeps "not called" apart from a call with
        // any value.
        std::optional<json> tabs;
        manager->requestHomeTabs([&](const json& value) { tabs = value; });
        // Waits for the request and not for the block, because in most rows the block must not be
        // called and waiting for it would time out.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return !server_.requests().empty(); },
                                                std::chrono::seconds(20)));
        // Lets the answer travel back, so that a block called late is seen before the check below.
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        EXPECT_EQ(tabs.has_value(), c.called);
        if (c.called) {
            EXPECT_EQ(*tabs, json::parse(c.answer.body)["tabs"]);
        }
        auto requests = server_.requestsTo("/api/v2/kestar/home-tabs");
        ASSERT_EQ(requests.size(), 1u);
        // The same body is expected in every row, since a bad answer to one request must not
        // change the next.
        EXPECT_EQ(json::parse(requests[0].body), (json{{"country_code", "PT"},
                                                       {"locale", "pt_PT"},
                                                       {"app_codename", "zirizorevu"},
                                                       {"device_token", "device-token-1"},
                                                       {"user_token", "user-token-1"},
                                                       {"language", "en"}}));
        EXPECT_EQ(requests[0].header("Authorization"), std::string("Token ") + zkxtest::kTestToken);
    }
    // The fixture's destructor looks for the device token alone, so the user's token is checked
    // here.
    EXPECT_EQ(log().find("user-token-1"), std::string::npos);
}

}  // namespace
