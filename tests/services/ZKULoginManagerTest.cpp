/*
 * Takes the login manager through own, Facebook and Google sign-in, registration, failures, logout
 * and password reset. A test scripts the server's answers, starts an operation and calls settle()
 * so that the replies are handled before it looks at the outcome. The outcome is read from the
 * request bodies, the stored user settings, the calls the controller recorded and the count of
 * login notifications. After each test the fixture also searches the files on disk for the
 * password, its digest and the social tokens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/sdk/CallLog.h"
#include "platform/sdk/SignInService.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKULoginServices.h"
#include "services/ZKUOperationManager.h"
#include "tests/services/AccountTestSupport.h"

namespace {

using accounttest::json;
using accounttest::kLoginPath;
using accounttest::kRegisterPath;
using accounttest::kUserToken;
using Synchronise = ZKUFavoritesManager::Synchronise;
using zkxtest::Answer;

// These texts are searched for in whole files, so each must be distinctive enough not to turn up
// there by chance.
constexpr const char* kPassword = "correct horse battery";
constexpr const char* kFacebookToken = "fb-token-secret-2";
constexpr const char* kGoogleToken = "google-token-secret-3";

// Hands the sign-in service's user to the login manager, as the main content controller does.
class GoogleSignInBridge : public sdk::SignInDelegate {
public:
    void didSignIn(const std::optional<sdk::SignInUser>& user, const std::string&) override {
        // Without a user nothing is passed on, and the login manager does not hear of the attempt.
        if (user)
            ZKULoginManager::sharedInstance()->loginUserGoogle(user->accessToken, user->name, user->imageUrl);
    }
};

class ZKULoginManagerTest : public accounttest::AccountTest {
protected:
    ZKULoginManagerTest() {
        for (const char* secret : {kPassword, kFacebookToken, kGoogleToken}) keepSecret(secret);
        // The digest is what travels in place of the password, so it is treated as a secret as
        // well.
        keepSecret(ZKULoginServices::encryptString_sha256(kPassword));
        // By default both paths accept and hand out kUserToken. A test that needs another answer
        // replaces this one before it starts its operation.
        answerLogin(json{{"error_code", 0}, {"user_token", kUserToken}});
    }

    // Runs after the test body but before the base class is torn down, so the settings file and
    // the working file can still be read.
    ~ZKULoginManagerTest() override {
        // Only the token is stored, and only where the account keeps it.
        for (const std::string& secret :
             {std::string(kPassword), ZKULoginServices::encryptString_sha256(kPassword),
              std::string(kFacebookToken), std::string(kGoogleToken)}) {
            // Searches the raw file contents rather than known keys, so a secret stored under an
            // unexpected key is found too.
            EXPECT_EQ(zkxtest::readFile(platform::SettingsStore::standard().file()).find(secret),
                      std::string::npos);
            EXPECT_EQ(zkxtest::readFile(home_.workingFile()).find(secret), std::string::npos);
        }
    }

    // Facebook and Google sign-in use the register path, so giving both paths the same answer lets
    // one call serve every way of signing in.
    void answerLogin(const json& answer) {
        server_.on("POST", kLoginPath, Answer::json(answer.dump()));
        server_.on("POST", kRegisterPath, Answer::json(answer.dump()));
    }
    // Takes a whole Answer, for cases that need an HTTP status or a body that is not JSON.
    void answerLogin(Answer answer) {
        server_.on("POST", kLoginPath, answer);
        server_.on("POST", kRegisterPath, answer);
    }

    // The add of a station as it was sent.
    json bulkOperationOf(std::int64_t station) {
        // Looks at the first operation of each request. A "get" has no element and is passed over,
        // and the default of -1 keeps an element without a radio from matching a real station.
        for (const auto& operations : bulkOperations()) {
            if (operations[0].contains("element") && operations[0]["element"].value("radio", -1) == station)
                return operations[0];
        }
        // The null value cannot equal a real operation, so a missing add shows up in the caller's
        // comparison.
        return json();
    }

    json lastBody(const char* path) {
        auto requests = server_.requestsTo(path);
        // With no request the result is null, and at() on it throws, which fails the test instead
        // of letting it pass unnoticed.
        return requests.empty() ? json() : json::parse(requests.back().body);
    }

    // Puts a user into the settings without going through the login manager. The failure test
    // relies on this: it expects no login notification at all.
    void storeUser(const char* token) {
        ZKULoginServices::setUserDefault(std::string(token), std::string("old@example.com"),
                                         std::string("Old"), std::nullopt);
    }

    std::shared_ptr<ZKULoginManager> manager_ = ZKULoginManager::sharedInstance();
    servicestest::PostCounter loginPosts_{ZKULoginManager::kLoginChangeNotification};
    // Shared with the recording SDK objects, so their calls can be searched after a sign-in.
    std::shared_ptr<sdk::CallLog> sdkLog_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
};

TEST_F(ZKULoginManagerTest, PasswordsTravelAsTheirSha256Hex) {
    struct Case {
        std::string text;
        std::string digest;
    };
    // The third text is given as UTF-8 bytes, because the digest is taken over bytes. A \x escape
    // swallows every hex digit after it; the s and r that follow here are not hex digits, so the
    // escapes end where they should.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"password", "5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7"},
        {"p\xC3\xA4ssw\xC3\xB6rd", "46970bef70aced8123f0d5d094717e2a5cd412041e03b26376049fe65b2834a4"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Compared without printing: a digest never reaches the test's output.
        EXPECT_TRUE(ZKULoginServices::encryptString_sha256(cases[i].text) == cases[i].digest) << "case " << i;
    }
}

TEST_F(ZKULoginManagerTest, OwnLoginStoresTokenAndEmailAndSynchronises) {
    // Added without synchronising, so this station can reach the server only through the login.
    favorites_->addToFavorite(station(2), Synchronise::No);
    // The add above already left a "task" entry, which would upset the exact list of calls checked
    // at the end.
    controller_->calls.clear();
    manager_->loginUser(std::string("ann@example.com"), std::string(kPassword));
    settle();

    auto body = lastBody(kLoginPath);
    // Compared inside EXPECT_TRUE so that a failure does not print the digest. It is then erased,
    // because EXPECT_EQ below prints the whole body when it fails.
    EXPECT_TRUE(body.at("password") == ZKULoginServices::encryptString_sha256(kPassword));
    body.erase("password");
    EXPECT_EQ(body, (json{{"email", "ann@example.com"},
                          {"app_codename", "zirizorevu"},
                          {"device_token", accounttest::kDeviceToken}}));
    EXPECT_TRUE(ZKUDefaults::loginUserToken() == kUserToken);
    EXPECT_EQ(ZKUDefaults::loginUserEmail(), "ann@example.com");
    EXPECT_EQ(ZKUDefaults::loginUserName(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::loginUserPicture(), std::nullopt);
    EXPECT_TRUE(ZKULoginManager::isLogged());
    EXPECT_EQ(ZKULoginManager::currentLoginType(), ZKULoginManager::kOwnAccount);
    // The login type is worked out when asked, partly from the controller's Facebook token: the
    // same stored user changes from own account to Facebook as soon as a token is there.
    controller_->facebookToken = "any";
    EXPECT_EQ(ZKULoginManager::currentLoginType(), ZKULoginManager::kFacebook);
    // No name is stored after an own login, so the email stands in for it. After a registration
    // the given name is returned instead.
    EXPECT_EQ(ZKULoginManager::currentUserName(), "ann@example.com");

    // The local favourites go up, then the list comes down; the tasks follow; one notification.
    // The two go out together, so they may arrive in either order.
    std::multiset<std::string> sent;
    for (const auto& operations : bulkOperations()) sent.insert(operations.dump());
    // The expected add is built from the operation that was sent, so this proves that there were
    // exactly two requests and that one held nothing but that add. Had no add been sent, the
    // expected text would be "[null]" and the sets would differ.
    EXPECT_EQ(sent, (std::multiset<std::string>{R"([{"action":"get"}])",
                                                json::array({bulkOperationOf(2)}).dump()}));
    EXPECT_EQ(loginPosts_.count(), 1);
    EXPECT_EQ(controller_->calls,
              (std::vector<std::string>{"didLoginWithOrbelin", "sendCompletedTasks", "tasks:", "tasks:"}));
}

TEST_F(ZKULoginManagerTest, RegistrationStoresTheNameAndSendsNoName) {
    manager_->registerUser(std::string("bob@example.com"), std::string(kPassword), std::string("Bob"));
    settle();
    auto body = lastBody(kRegisterPath);
    EXPECT_TRUE(body.at("password") == ZKULoginServices::encryptString_sha256(kPassword));
    EXPECT_FALSE(body.contains("user_name") || body.contains("name") || body.contains("username"));
    EXPECT_EQ(body.at("email"), "bob@example.com");
    // The name comes from the argument of registerUser(), as neither the request nor the answer
    // carries it.
    EXPECT_EQ(ZKUDefaults::loginUserName(), "Bob");
    EXPECT_EQ(ZKUDefaults::loginUserEmail(), "bob@example.com");
    EXPECT_EQ(ZKULoginManager::currentUserName(), "Bob");
    EXPECT_EQ(controller_->calls.front(), "didRegisterWithOrbelin");
    EXPECT_EQ(loginPosts_.count(), 1);
}

TEST_F(ZKULoginManagerTest, FacebookSignInThroughTheSocialSdk) {
    sdk::RecordingSocialSdk social(sdkLog_);
    // The result has to be scripted before logIn(), which hands it to the callback below.
    social.scriptLogin(sdk::Outcome::Success, {"fb-user-1", kFacebookToken});
    // An old picture is planted so that the later check means something: it shows that a Facebook
    // sign-in removes the picture, not just that none was there.
    ZKUDefaults::setLoginUserPicture(std::string("https://img.test/old.png"));
    social.logIn({"public_profile", "email"}, [&](const sdk::LoginResult& result) {
        // Inside a lambda this assertion leaves the lambda and not the test. Without a token
        // nothing would be sent, and the look at the body below would fail.
        ASSERT_TRUE(result.token);
        // The login screen passes the empty text as the name.
        manager_->registerUserFacebook(result.token->userId, result.token->token, std::string());
    });
    settle();

    auto body = lastBody(kRegisterPath);
    EXPECT_TRUE(body.at("authtoken") == kFacebookToken);
    body.erase("authtoken");
    EXPECT_EQ(body, (json{{"facebook_id", "fb-user-1"},
                          {"app_codename", "zirizorevu"},
                          {"device_token", accounttest::kDeviceToken}}));
    EXPECT_TRUE(ZKUDefaults::loginUserToken() == kUserToken);
    // The empty name is kept as an empty text and does not become an absent value.
    EXPECT_EQ(ZKUDefaults::loginUserName(), "");
    EXPECT_EQ(ZKUDefaults::loginUserPicture(), std::nullopt);
    EXPECT_EQ(ZKUDefaults::loginUserEmail(), std::nullopt);
    // The test plays the part of the app here: the controller has to offer the SDK's token before
    // the login type can read as Facebook.
    controller_->facebookToken = social.currentAccessToken()->token;
    EXPECT_EQ(ZKULoginManager::currentLoginType(), ZKULoginManager::kFacebook);
    EXPECT_EQ(controller_->calls.front(), "didLoginWithFacebook");
    EXPECT_EQ(loginPosts_.count(), 1);

    // Logging out signs out of the social network too.
    controller_->onLogoutAllNetworks = [&] { social.logOut(); };
    manager_->logoutUser();
    settle();
    EXPECT_FALSE(social.currentAccessToken());
    // One notification for the sign-in and one for the logout.
    EXPECT_EQ(loginPosts_.count(), 2);
    // The login result carried the token, so each recorded call is written out as a line and
    // searched for it.
    for (const auto& call : sdkLog_->calls()) {
        EXPECT_EQ(sdk::CallLog::line(call).find(kFacebookToken), std::string::npos) << call.name;
    }
}

TEST_F(ZKULoginManagerTest, GoogleSignInThroughTheSignInService) {
    sdk::RecordingSignInService google(sdkLog_);
    // Held in a local so that the delegate lives until the sign-in has settled.
    auto bridge = std::make_shared<GoogleSignInBridge>();
    google.setDelegate(bridge);
    google.scriptUser(sdk::SignInUser{kGoogleToken, "Gina", "https://img.test/gina100.png"});
    // Control goes from the scripted user to the bridge's didSignIn(), on to loginUserGoogle(),
    // and from there to the register path.
    google.signIn();
    settle();

    auto body = lastBody(kRegisterPath);
    EXPECT_TRUE(body.at("googleplus_accesstoken") == kGoogleToken);
    body.erase("googleplus_accesstoken");
    // Neither name nor picture is sent. Both are stored from what the sign-in service supplied.
    EXPECT_EQ(body, (json{{"app_codename", "zirizorevu"}, {"device_token", accounttest::kDeviceToken}}));
    EXPECT_EQ(ZKUDefaults::loginUserName(), "Gina");
    EXPECT_EQ(ZKUDefaults::loginUserPicture(), "https://img.test/gina100.png");
    // No Facebook token was set on the controller, and the stored picture gives this login type.
    EXPECT_EQ(ZKULoginManager::currentLoginType(), ZKULoginManager::kWithPicture);
    EXPECT_EQ(controller_->calls.front(), "didLoginWithGoogle");
    EXPECT_EQ(loginPosts_.count(), 1);
}

TEST_F(ZKULoginManagerTest, FailuresKeepThePreviousUser) {
    const char* const wrong = "didSomethingWrongHappenedError";
    // One way of signing in, kept as a closure so that it can be started afresh for each failure
    // in the table.
    struct Operation {
        const char* name;
        std::function<void()> run;
        const char* refused;  // what the delegate hears when the service says no
    };
    const Operation operations[] = {
        {"login", [&] { manager_->loginUser(std::string("a@example.com"), std::string(kPassword)); },
         "didOrbelinLoginError"},
        {"register",
         [&] {
             manager_->registerUser(std::string("a@example.com"), std::string(kPassword), std::string("A"));
         },
         "didRegisterError"},
        {"facebook",
         [&] {
             manager_->registerUserFacebook(std::string("fb-1"), std::string(kFacebookToken),
                                            std::string("A"));
         },
         wrong},
        {"google",
         [&] { manager_->loginUserGoogle(std::string(kGoogleToken), std::string("A"), std::nullopt); },
         wrong},
    };
    struct Failure {
        Answer answer;
        bool onTheWay;  // the request failed before the service could say anything: never a refusal
    };
    // A refusal is an answer the service gave without a usable token: a nonzero error_code even
    // beside a token, or a token that is missing, empty, a number or null, or an answer that is
    // not an object. Status 500 counts as failed on the way even with a good token in the body,
    // and so does a body that is not JSON.
    const Failure failures[] = {
        {Answer::json(R"({"error_code":3,"user_token":"new-token"})"), false},
        {Answer::json(R"({"error_code":0})"), false},
        {Answer::json(R"({"user_token":""})"), false},
        {Answer::json(R"({"user_token":42})"), false},
        {Answer::json(R"({"user_token":null})"), false},
        {Answer::json(R"(["user_token"])"), false},
        {Answer::json(R"({"user_token":"new-token"})", 500), true},
        {Answer::text("user_token"), true},
    };
    // The values checked after each round. A failed sign-in that cleared or overwrote part of the
    // user would show up against them.
    storeUser("old-token");
    for (const auto& operation : operations) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(operation.name) + " " + failure.answer.body);
            answerLogin(failure.answer);
            controller_->calls.clear();
            operation.run();
            settle();
            // The whole list is compared, so exactly one call per failure is allowed.
            EXPECT_EQ(controller_->calls,
                      std::vector<std::string>{failure.onTheWay ? wrong : operation.refused});
            EXPECT_EQ(ZKUDefaults::loginUserToken(), "old-token");
            EXPECT_EQ(ZKUDefaults::loginUserEmail(), "old@example.com");
            EXPECT_EQ(ZKUDefaults::loginUserName(), "Old");
        }
    }
    // Counted over all 32 rounds, four operations by eight failures: no notification and no
    // synchronising.
    EXPECT_EQ(loginPosts_.count(), 0);
    EXPECT_TRUE(bulkBodies().empty());

    // A missing input sends nothing.
    server_.clearRequests();
    controller_->calls.clear();
    manager_->loginUser(std::string("a@example.com"), std::nullopt);
    manager_->registerUser(std::nullopt, std::string(kPassword), std::nullopt);
    // One missing value is enough: here the token is present and the user id is not.
    manager_->registerUserFacebook(std::nullopt, std::string(kFacebookToken), std::nullopt);
    manager_->loginUserGoogle(std::nullopt, std::nullopt, std::nullopt);
    settle();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(controller_->calls,
              (std::vector<std::string>{"didOrbelinLoginError", "didRegisterError",
                                        "didSomethingWrongHappenedError", "didSomethingWrongHappenedError"}));
}

TEST_F(ZKULoginManagerTest, LogoutFlushesWithTheTokenThenClearsEverything) {
    signIn();
    favorites_->addToFavorite(station(2), Synchronise::No);
    // With status 503 the add of station 3 stays queued, which gives the logout something to
    // flush. Station 2 was added without synchronising and is not queued.
    answerBulk(Answer::json("{}", 503));
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});
    // Drops the failed attempt, so the single request counted below is the one made by the logout.
    server_.clearRequests();
    controller_->calls.clear();

    // The flush is answered with a list holding station 9. The favourites must still be empty
    // afterwards, so that list may not survive the logout.
    answerBulk(json{{"error_code", 0}, {"favorites", json::array({{{"radio", 9}}})}});
    manager_->logoutUser();
    settle();
    auto bodies = bulkBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // The user token in this body shows that the flush was put together before the logout cleared
    // the user.
    EXPECT_TRUE(bodies[0].at("user_token") == kUserToken);
    EXPECT_EQ(bodies[0].at("operations")[0]["element"]["radio"], 3);
    EXPECT_FALSE(ZKULoginManager::isLogged());
    EXPECT_TRUE(favoriteStationIds().empty());
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"didLogout", "logoutAllNetworks"}));
    EXPECT_EQ(loginPosts_.count(), 1);
}

TEST_F(ZKULoginManagerTest, ARefusedFlushDoesNotHoldUpLogout) {
    signIn();
    // The outage queues the add first. The error code set further down is a different case: the
    // service answers the flush but turns it down.
    answerBulk(Answer::json("{}", 503));
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});

    answerBulk(json{{"error_code", 7}});
    controller_->calls.clear();
    manager_->logoutUser();
    settle();
    EXPECT_FALSE(ZKULoginManager::isLogged());
    // The refused operation is dropped with the rest, so it cannot be sent later on behalf of
    // another user.
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_TRUE(favoriteStationIds().empty());
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"didLogout", "logoutAllNetworks"}));
    EXPECT_EQ(loginPosts_.count(), 1);
}

TEST_F(ZKULoginManagerTest, OfflineLogoutClearsTheQueueTheUserAndTheFavourites) {
    signIn();
    // Email and timestamp are set by hand so that their clearing can be seen: without them, the
    // checks for no email and for 0 could pass on values that were never set.
    ZKUDefaults::setLoginUserEmail(std::string("ann@example.com"));
    ZKUDefaults::setFavoritesTimestampService(12);
    // One favourite of each kind, station, podcast and song, so that the check on allFavorites()
    // covers all three lists.
    favorites_->addToFavorite(station(2), Synchronise::No);
    favorites_->addToFavorite(podcast(700), Synchronise::No);
    favorites_->addToFavorite(chartSong(601, "Song"), Synchronise::No);
    answerBulk(Answer::json("{}", 503));
    favorites_->addToFavorite(station(3), Synchronise::Yes);
    settle();
    ASSERT_EQ(queuedIds(), std::vector<std::int64_t>{3});

    // The service goes away: connections are refused.
    auto gone = std::make_unique<zkxtest::TestServer>(zkxtest::TestServer::Scheme::Https);
    zkxtest::ScopedWebService offline(*gone);
    gone.reset();
    controller_->calls.clear();
    manager_->logoutUser();
    settle();
    EXPECT_FALSE(ZKULoginManager::isLogged());
    EXPECT_EQ(ZKUDefaults::loginUserEmail(), std::nullopt);
    EXPECT_TRUE(queuedIds().empty());
    EXPECT_TRUE(favorites_->allFavorites().empty());
    EXPECT_EQ(ZKUDefaults::favoritesTimestampService(), 0);
    EXPECT_TRUE(ZKUFavoriteSynchroniseManager::shouldDoSynchronise());
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"didLogout", "logoutAllNetworks"}));
    EXPECT_EQ(loginPosts_.count(), 1);
}

TEST_F(ZKULoginManagerTest, PasswordResetRequestsSendTheDigestAndStoreNothing) {
    constexpr const char* kRequestPath = "/api/v2/kestar/accounts/request-password-reset";
    constexpr const char* kResetPath = "/api/v2/kestar/accounts/reset-password";
    // One answer has an error_code of 0 and the other has none, and both count as success. A login
    // differs: it also needs a token in the answer.
    server_.on("POST", kRequestPath, Answer::json(R"({"error_code":0})"));
    server_.on("POST", kResetPath, Answer::json("{}"));
    // Shared by all the calls below and not reset in between, so the later checks compare running
    // totals.
    int succeeded = 0;
    int failed = 0;
    // These blocks refer to local counters, so settle() has to finish the requests before the test
    // returns.
    auto success = [&] { ++succeeded; };
    auto failure = [&] { ++failed; };
    ZKULoginServices::requestPasswordReset(std::string("ann@example.com"), success, failure);
    ZKULoginServices::resetPassword(std::string("ann@example.com"), std::string("code-1"),
                                    std::string(kPassword), success, failure);
    settle();
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(lastBody(kRequestPath), (json{{"email", "ann@example.com"}, {"app_codename", "zirizorevu"}}));
    auto body = lastBody(kResetPath);
    EXPECT_TRUE(body.at("new_password") == ZKULoginServices::encryptString_sha256(kPassword));
    body.erase("new_password");
    EXPECT_EQ(
        body,
        (json{{"email", "ann@example.com"}, {"app_codename", "zirizorevu"}, {"pwd_reset_code", "code-1"}}));
    // A new password does not sign the user in.
    EXPECT_FALSE(ZKULoginManager::isLogged());

    // A refusal or a missing input fails; the latter sends nothing.
    server_.on("POST", kResetPath, Answer::json(R"({"error_code":4})"));
    ZKULoginServices::resetPassword(std::string("ann@example.com"), std::string("code-1"),
                                    std::string(kPassword), success, failure);
    ZKULoginServices::requestPasswordReset(std::nullopt, success, failure);
    settle();
    // One failure comes from the error_code of 4 and one from the missing email.
    EXPECT_EQ(failed, 2);
    // The single request is the earlier, successful one. The call without an email added none.
    EXPECT_EQ(server_.requestsTo(kRequestPath).size(), 1u);
}

}  // namespace
