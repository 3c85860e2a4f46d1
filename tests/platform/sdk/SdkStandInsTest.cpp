// The outside-SDK stand-ins: the call log and its file, scripted answers, the stand-in views.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/sdk/Sdks.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"
#include "tests/support/TempDir.h"

namespace {

struct SdkTest : ::testing::Test {
    ui::test::Harness harness;
    std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>();
};

std::string labelText(const std::shared_ptr<ui::View>& view) {
    for (const auto& child : view->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) return label->text();
    }
    return "";
}

TEST_F(SdkTest, TheLogFileHoldsOneJsonLinePerCallWithTokensRedacted) {
    zkxtest::TempDir folder;
    const auto file = folder / "sdk.jsonl";
    std::ofstream(file) << "old content\n";
    ::chmod(file.c_str(), 0644);
    ASSERT_FALSE(log->writeTo(file));

    sdk::RecordingDeepLinkPlatform deepLinks(log, "client");
    deepLinks.setApnsToken("secret-push-token");
    log->record("social", "logIn.result", {{"user", {{"access_token", "abc"}, {"name", "Ann"}}}, {"n", 1}});
    log->record("ads", "registerAmazonAppKey", {{"app_key", "k"}, {"list", {{{"api_secret", "s"}}}}});

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["sdk"], "deep_links");
    EXPECT_EQ(lines[0]["call"], "setApnsToken");
    EXPECT_EQ(lines[0]["args"]["token"], "<redacted>");
    EXPECT_EQ(lines[1]["args"],
              (nlohmann::json{{"user", {{"access_token", "<redacted>"}, {"name", "Ann"}}}, {"n", 1}}));
    EXPECT_EQ(lines[2]["args"]["app_key"], "<redacted>");
    EXPECT_EQ(lines[2]["args"]["list"][0]["api_secret"], "<redacted>");
    // The in-memory log holds no secret either.
    EXPECT_EQ(log->calls()[0].arguments["token"], "<redacted>");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SdkTest, SocialAndSignInAreUnavailableUntilScripted) {
    sdk::RecordingSocialSdk social(log);
    std::vector<sdk::Outcome> outcomes;
    social.logIn({"email", "public_profile"},
                 [&](const sdk::LoginResult& r) { outcomes.push_back(r.outcome); });
    harness.settle();
    EXPECT_FALSE(social.currentAccessToken());
    social.scriptLogin(sdk::Outcome::Success, {"42", "token-text"});
    social.logIn({"email"}, [&](const sdk::LoginResult& r) { outcomes.push_back(r.outcome); });
    harness.settle();
    EXPECT_EQ(outcomes, (std::vector{sdk::Outcome::Failed, sdk::Outcome::Success}));
    EXPECT_EQ(social.currentAccessToken()->token, "token-text");
    // The log names each outcome and keeps the token out.
    std::vector<nlohmann::json> results;
    for (const auto& call : log->calls()) {
        if (call.name == "logIn.result") results.push_back(call.arguments);
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["outcome"], "failed");
    EXPECT_EQ(results[1]["outcome"], "success");
    EXPECT_EQ(results[1]["user_id"], "42");
    EXPECT_EQ(results[1]["access_token"], "<redacted>");
    social.logOut();
    EXPECT_FALSE(social.currentAccessToken());

    std::optional<nlohmann::json> me;
    social.scriptGraph("me", {{"name", "Ann"}});
    social.graphRequest("me", nlohmann::json::object(),
                        [&](const auto& answer, const std::string&) { me = answer; });
    harness.settle();
    EXPECT_EQ((*me)["name"], "Ann");

    struct Delegate : sdk::SignInDelegate {
        std::vector<std::string> heard;
        void didSignIn(const std::optional<sdk::SignInUser>& user, const std::string& error) override {
            heard.push_back(user ? user->name : "error: " + error);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    sdk::RecordingSignInService signIn(log);
    signIn.setDelegate(delegate);
    signIn.signIn();
    signIn.scriptUser(sdk::SignInUser{"token", "Ann", "https://example.org/ann-100.png"});
    signIn.signIn();
    harness.settle();
    EXPECT_EQ(delegate->heard,
              (std::vector<std::string>{"error: the sign-in service is not available here", "Ann"}));
    EXPECT_EQ(log->names("sign_in"), (std::vector<std::string>{"signIn", "signIn"}));
}

TEST_F(SdkTest, AdNetworksAnswerAsScriptedPerNetworkName) {
    sdk::RecordingAdNetworks ads(log);
    ads.script("admob", {sdk::AdAnswer::Fill});
    ads.script("admob_2", {sdk::AdAnswer::NoFill});
    ads.script("mopub", {sdk::AdAnswer::Expire, 2.0});
    std::vector<std::string> events;
    auto listen = [&](sdk::InterstitialAd& ad, const std::string& name) {
        ad.onLoaded = [&, name] { events.push_back(name + " loaded"); };
        ad.onFailed = [&, name](const std::string& error) { events.push_back(name + " failed: " + error); };
        ad.onExpired = [&, name] { events.push_back(name + " expired"); };
        ad.onPresented = [&, name] { events.push_back(name + " presented"); };
        ad.onDismissed = [&, name] { events.push_back(name + " dismissed"); };
    };
    auto admob = ads.makeInterstitial("admob", "unit-1");
    auto admob2 = ads.makeInterstitial("admob_2", "unit-2");
    auto mopub = ads.makeInterstitial("mopub", "unit-3");
    listen(*admob, "admob");
    listen(*admob2, "admob_2");
    listen(*mopub, "mopub");
    EXPECT_FALSE(admob->present());  // nothing loaded yet
    for (const auto& ad : {admob, admob2, mopub}) ad->load({});
    harness.settle();
    EXPECT_EQ(events, (std::vector<std::string>{"admob loaded", "admob_2 failed: no fill"}));
    harness.advance(2);
    EXPECT_EQ(events.back(), "mopub expired");
    EXPECT_FALSE(mopub->isReady());

    // The filled one shows full screen until its close button.
    ASSERT_TRUE(admob->present());
    harness.settle();
    EXPECT_EQ(events.back(), "admob presented");
    EXPECT_EQ(labelText(harness.view("sdk.interstitial.close")->superview()), "Test interstitial (admob)");
    harness.tap("sdk.interstitial.close");
    EXPECT_EQ(events.back(), "admob dismissed");
    EXPECT_THROW(harness.view("sdk.interstitial.close"), std::out_of_range);

    // A banner fills with a grey box of its size.
    auto banner = ads.makeBanner("facebook", "placement", {320, 50});
    ads.script("facebook", {sdk::AdAnswer::Fill});
    auto filled = ads.makeBanner("facebook", "placement", {320, 50});
    int loaded = 0, failed = 0;
    for (const auto& b : {banner, filled}) {
        b->onLoaded = [&] { ++loaded; };
        b->onFailed = [&](const std::string&) { ++failed; };
        b->load({.latitude = 48.85, .longitude = 2.35});
    }
    harness.settle();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(banner->view());
    EXPECT_EQ(labelText(filled->view()), "Test banner (facebook) 320x50");
    EXPECT_EQ(filled->view()->frame().size, (ui::Size{320, 50}));
}

TEST_F(SdkTest, TheProductSheetFinishesWithDone) {
    auto store = std::make_shared<sdk::RecordingStoreReview>(log);
    EXPECT_FALSE(store->presentProductSheet(nullptr));
    bool loaded = false, finished = false;
    store->loadProductSheet("123", [&](bool ok, const std::string&) { loaded = ok; });
    harness.settle();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(store->presentProductSheet([&] { finished = true; }));
    harness.tap("sdk.productSheet.done");
    EXPECT_TRUE(finished);
    store->dismissProductSheet();
    EXPECT_THROW(harness.view("sdk.productSheet.done"), std::out_of_range);
}

TEST_F(SdkTest, TheAnalyticsTrackerSendsItsFieldsWithEachHit) {
    sdk::RecordingAnalyticsTracker analytics(log);
    EXPECT_FALSE(analytics.defaultTracker());
    auto tracker = analytics.trackerWithTrackingId("UA-1-1");
    EXPECT_EQ(analytics.defaultTracker(), tracker);
    tracker->set(sdk::Tracker::kScreenName, "MENU_RADIOS");
    tracker->set(sdk::Tracker::customDimension(3), "admob");
    tracker->send(sdk::Hit::event("VIEW_ADS", "BANNER", "Admob", 1));
    tracker->send(
        sdk::Hit::screenView().setCampaignParametersFromUrl("https://x.example/p?utm_source=news&a=b#f"));
    const auto calls = log->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].arguments["hit"], (nlohmann::json{{"&t", "event"},
                                                         {"&ec", "VIEW_ADS"},
                                                         {"&ea", "BANNER"},
                                                         {"&el", "Admob"},
                                                         {"&ev", "1"},
                                                         {"&cd", "MENU_RADIOS"},
                                                         {"&cd3", "admob"}}));
    EXPECT_EQ(calls[4].arguments["hit"]["&cs"], "news");
    EXPECT_EQ(calls[4].arguments["hit"]["&t"], "screenview");
}

}  // namespace
