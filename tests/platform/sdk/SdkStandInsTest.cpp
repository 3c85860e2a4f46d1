// The outside-SDK stand-ins: the call log and its file, scripted answers, the stand-in views.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/sdk/AdScriptFile.h"
#include "platform/sdk/CustomEventClasses.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"
#include "tests/support/TempDir.h"

namespace {

struct SdkTest : ::testing::Test {
    ui::test::Harness harness;
    std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
};

// Looks at direct children and returns the first label's text; a label nested deeper is not found,
// and "" means there was none.
std::string labelText(const std::shared_ptr<ui::View>& view) {
    for (const auto& child : view->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) return label->text();
    }
    return "";
}

TEST_F(SdkTest, TheLogFileHoldsOneJsonLinePerCallWithTokensRedacted) {
    zkxtest::TempDir folder;
    const auto file = folder / "sdk.jsonl";
    // The file starts with a line that is not JSON and, after the chmod, with mode 0644. The test
    // can then show that writeTo drops old content and narrows the mode of a file that already
    // exists, not just of one it creates.
    std::ofstream(file) << "old content\n";
    ::chmod(file.c_str(), 0644);
    // writeTo answers with something false on success, so the check reads inverted.
    ASSERT_FALSE(log->writeTo(file));

    sdk::RecordingDeepLinkPlatform deepLinks(log, "client");
    deepLinks.setApnsToken("secret-push-token");
    log->record("social", "logIn.result", {{"user", {{"access_token", "abc"}, {"name", "Ann"}}}, {"n", 1}});
    // The braces matter: nlohmann reads a list of string-keyed pairs as an object, so this value
    // is an array holding one object. Redaction therefore has to go down through arrays as well as
    // objects to reach api_secret.
    log->record("ads", "registerAmazonAppKey", {{"app_key", "k"}, {"list", {{{"api_secret", "s"}}}}});

    // The log is still open here, so a line must have reached the file by the time its record()
    // returned.
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // parse throws on a line that is not JSON, so a leftover "old content" would fail the test
    // here.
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
    // The mask drops the file-type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The application's log, made as CallLog::shared() makes it, holds none of its calls: it plays for
// hours, its stand-ins record as they go, and only tests read calls back. Its file still gets them all.
TEST(CallLog, TheApplicationsLogKeepsNoCallsInMemoryAndStillWritesItsFile) {
    sdk::CallLog log;
    for (int i = 0; i < 100; ++i) log.record("ads", "setApplicationMuted", {{"muted", i % 2 == 0}});
    EXPECT_TRUE(log.calls().empty());
    EXPECT_TRUE(log.names("ads").empty());

    zkxtest::TempDir folder;
    ASSERT_FALSE(log.writeTo(folder / "sdk.jsonl"));
    for (int i = 0; i < 100; ++i) log.record("ads", "setApplicationMuted", {{"muted", i % 2 == 0}});
    EXPECT_TRUE(log.calls().empty());
    std::ifstream in(folder / "sdk.jsonl");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    // The count is 100 and not 200: calls recorded before writeTo are not kept for the file, so
    // the file has to be set before the first call that should appear in it.
    EXPECT_EQ(lines, 100);
}

TEST_F(SdkTest, SocialAndSignInAreUnavailableUntilScripted) {
    sdk::RecordingSocialSdk social(log);
    std::vector<sdk::Outcome> outcomes;
    // Nothing is scripted yet, so this login answers Failed; the same call after scriptLogin
    // answers Success and leaves a current access token until logOut.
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
    // The outcome is logged as an entry of its own, "logIn.result", apart from the call that asked
    // for it. Two logins therefore leave two such entries, in the order of their answers.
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
    // The answer is scripted under the graph path, and the request below asks for that same path.
    social.scriptGraph("me", {{"name", "Ann"}});
    social.graphRequest("me", nlohmann::json::object(),
                        [&](const auto& answer, const std::string&) { me = answer; });
    harness.settle();
    EXPECT_EQ((*me)["name"], "Ann");

    struct Delegate : sdk::SignInDelegate {
        std::vector<std::string> heard;
        void didSignIn(const std::optional<sdk::SignInUser>& user, const std::string& error) override {
            // An absent user means failure, and then the error text is what is kept. One list can
            // so show both the kind and the order of the answers.
            heard.push_back(user ? user->name : "error: " + error);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    sdk::RecordingSignInService signIn(log);
    signIn.setDelegate(delegate);
    signIn.signIn();
    // The script comes after the first signIn() but before the run loop settles, and the first
    // call still reports the error. What a sign-in answers is decided by the script in place when
    // it is called.
    signIn.scriptUser(sdk::SignInUser{"token", "Ann", "https://example.org/ann-100.png"});
    signIn.signIn();
    harness.settle();
    EXPECT_EQ(delegate->heard,
              (std::vector<std::string>{"error: the sign-in service is not available here", "Ann"}));
    // Only the two signIn calls are logged under this name: setting the delegate and scripting the
    // user add no entries.
    EXPECT_EQ(log->names("sign_in"), (std::vector<std::string>{"signIn", "signIn"}));
}

TEST_F(SdkTest, AdNetworksAnswerAsScriptedPerNetworkName) {
    sdk::RecordingAdNetworks ads(log);
    ads.script("admob", {sdk::AdAnswer::Fill});
    ads.script("admob_2", {sdk::AdAnswer::NoFill});
    // The second value is a delay in seconds on the harness clock. Mopub is therefore silent after
    // the first settle and has expired once the clock has advanced by 2.
    ads.script("mopub", {sdk::AdAnswer::Expire, 2.0});
    std::vector<std::string> events;
    // Events are captured by reference and the name by copy: the name is a parameter that may
    // refer to a temporary, gone when listen returns, while the callbacks run later.
    auto listen = [&](sdk::InterstitialAd& ad, const std::string& name) {
        ad.onLoaded = [&, name] { events.push_back(name + " loaded"); };
        ad.onFailed = [&, name](const platform::Error& error) {
            events.push_back(name + " failed: " + error.domain + " " + std::to_string(error.code));
        };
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
    const auto root = std::make_shared<ui::ViewController>();
    EXPECT_FALSE(admob->present(root));  // nothing loaded yet
    for (const auto& ad : {admob, admob2, mopub}) ad->load({});
    harness.settle();
    // The two AdMob names are scripted apart and answer apart, yet the failure of admob_2 carries
    // AdMob's own error domain, not one made from its script name.
    EXPECT_EQ(events, (std::vector<std::string>{"admob loaded", "admob_2 failed: com.google.admob 1"}));
    harness.advance(2);
    EXPECT_EQ(events.back(), "mopub expired");
    EXPECT_FALSE(mopub->isReady());

    // The filled one shows full screen, from a controller only, until its close button.
    EXPECT_FALSE(admob->present(nullptr));
    ASSERT_TRUE(admob->present(root));
    harness.settle();
    EXPECT_EQ(events.back(), "admob presented");
    // The label is a sibling of the close button, so it is looked up from the button's superview.
    EXPECT_EQ(labelText(harness.view("sdk.interstitial.close")->superview()), "Test interstitial (admob)");
    harness.tap("sdk.interstitial.close");
    EXPECT_EQ(events.back(), "admob dismissed");
    // view() throws when no view has the identifier, which is how the test proves that the ad's
    // screen is gone.
    EXPECT_THROW(harness.view("sdk.interstitial.close"), std::out_of_range);
    // The application's window has the key again, so its root screen is found for the next ad.
    EXPECT_EQ(ui::Window::keyWindow(), harness.window());

    // A banner fills with a grey box of its size.
    auto banner = ads.makeBanner("facebook", "placement", {320, 50});
    // The script is set after the first banner is made and before either is loaded. That banner
    // still fails while the second one fills, so an ad takes its answer when it is made: call
    // script() before makeBanner or makeInterstitial.
    ads.script("facebook", {sdk::AdAnswer::Fill});
    auto filled = ads.makeBanner("facebook", "placement", {320, 50});
    int loaded = 0, failed = 0;
    for (const auto& b : {banner, filled}) {
        b->onLoaded = [&] { ++loaded; };
        b->onFailed = [&](const platform::Error&) { ++failed; };
        b->load({.latitude = 48.85, .longitude = 2.35});
    }
    harness.settle();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(failed, 1);
    // A banner that failed has no view, so a caller must check before adding it to a screen.
    EXPECT_FALSE(banner->view());
    EXPECT_EQ(labelText(filled->view()), "Test banner (facebook) 320x50");
    EXPECT_EQ(filled->view()->frame().size, (ui::Size{320, 50}));
}

// A custom event the test drives: it keeps what AdMob asked and reports what the test says.
struct TestCustomEvent final : sdk::CustomEventInterstitial {
    platform::WeakDelegate<sdk::CustomEventInterstitialDelegate> delegate;
    std::string parameter;
    std::shared_ptr<ui::ViewController> presentedFrom;

    void setDelegate(platform::WeakDelegate<sdk::CustomEventInterstitialDelegate> d) override {
        delegate = d;
    }
    // The first string is the parameter set up with the mediation, which the test compares with
    // the scripted one. Nothing is reported from here: the test sends the received or failed
    // message itself through the delegate.
    void requestInterstitialAd(const std::string& p, const std::string&, const sdk::AdRequest&) override {
        parameter = p;
    }
    // Reports "will present" by itself, inside the call, so the test needs to send just the two
    // dismissal messages afterwards.
    void presentFromRootViewController(const std::shared_ptr<ui::ViewController>& root) override {
        presentedFrom = root;
        delegate.call(&sdk::CustomEventInterstitialDelegate::customEventInterstitialWillPresent);
    }
};

// The banner counterpart: it keeps the size it is asked for and leaves the answer, with the view
// to show, to the test.
struct TestBannerEvent final : sdk::CustomEventBanner {
    platform::WeakDelegate<sdk::CustomEventBannerDelegate> delegate;
    ui::Size size;
    void setDelegate(platform::WeakDelegate<sdk::CustomEventBannerDelegate> d) override { delegate = d; }
    void requestBannerAd(ui::Size s, const std::string&, const std::string&, const sdk::AdRequest&) override {
        size = s;
    }
};

TEST_F(SdkTest, AdmobServesAUnitThroughTheCustomEventItsMediationNames) {
    std::shared_ptr<TestCustomEvent> event;
    // The factory stores what it makes in event, which is how the test reaches an object the ad
    // network creates. A later load of the same class replaces it, so event is the custom event of
    // the latest load.
    sdk::CustomEventClasses::registerInterstitial("TestCustomEvent", [&] {
        event = std::make_shared<TestCustomEvent>();
        return event;
    });
    sdk::RecordingAdNetworks ads(log);
    ads.script("admob", {.customEvent = "TestCustomEvent", .customEventParameter = "secret-app-key"});
    // No class is registered under this name, which makes the lookup itself fail.
    ads.script("admob_2", {.customEvent = "NoSuchEvent"});
    std::vector<std::string> events;
    auto listen = [&](sdk::InterstitialAd& ad) {
        ad.onLoaded = [&] { events.push_back("loaded"); };
        ad.onFailed = [&](const platform::Error& e) {
            events.push_back("failed " + e.domain + " " + std::to_string(e.code));
        };
        ad.onWillPresent = [&] { events.push_back("will present"); };
        ad.onWillDismiss = [&] { events.push_back("will dismiss"); };
        ad.onDismissed = [&] { events.push_back("dismissed"); };
    };
    using Delegate = sdk::CustomEventInterstitialDelegate;

    // What the custom event reports is AdMob's, its errors unchanged.
    auto served = ads.makeInterstitial("admob", "unit-1");
    listen(*served);
    served->load({});
    // Checked without settling: load() has already looked up the class and run the factory by the
    // time it returns.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->parameter, "secret-app-key");
    // The message is passed on at once, so isReady() is true on the next line without the run loop
    // being run.
    event->delegate.call(&Delegate::customEventInterstitialDidReceiveAd);
    ASSERT_TRUE(served->isReady());
    const auto root = std::make_shared<ui::ViewController>();
    ASSERT_TRUE(served->present(root));
    EXPECT_EQ(event->presentedFrom, root);
    event->delegate.call(&Delegate::customEventInterstitialWillDismiss);
    event->delegate.call(&Delegate::customEventInterstitialDidDismiss);
    // "will present" comes from the custom event's own present method, and the other three from
    // messages sent by the test. The ad adds no events of its own to the ones heard here.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "will present", "will dismiss", "dismissed"}));

    events.clear();
    auto failing = ads.makeInterstitial("admob", "unit-1");
    listen(*failing);
    failing->load({});
    // event is now the second ad's object, as failing->load ran the factory again. The domain and
    // code pass through as they are, in contrast to the failed lookup below, which reports AdMob's
    // own domain.
    event->delegate.call(&Delegate::customEventInterstitialDidFail, platform::Error{"Other network", 42});
    EXPECT_EQ(events, (std::vector<std::string>{"failed Other network 42"}));

    // A class the application does not have fails the load.
    events.clear();
    auto unknown = ads.makeInterstitial("admob_2", "unit-2");
    listen(*unknown);
    unknown->load({});
    harness.settle();
    // Code 8 in AdMob's domain tells an unknown class apart from an ad that was not filled, which
    // gave code 1 for admob_2 in the test above.
    EXPECT_EQ(events, (std::vector<std::string>{"failed com.google.admob 8"}));

    // Banners too: the custom event's view is the banner's.
    std::shared_ptr<TestBannerEvent> bannerEvent;
    sdk::CustomEventClasses::registerBanner("TestBannerEvent", [&] {
        bannerEvent = std::make_shared<TestBannerEvent>();
        return bannerEvent;
    });
    // A second script for a name replaces the first: "admob" now leads to the banner class, and
    // just ads made from here on are concerned.
    ads.script("admob", {.customEvent = "TestBannerEvent"});
    auto banner = ads.makeBanner("admob", "unit-3", {320, 50});
    bool bannerLoaded = false;
    banner->onLoaded = [&] { bannerLoaded = true; };
    banner->load({});
    ASSERT_TRUE(bannerEvent);
    EXPECT_EQ(bannerEvent->size, (ui::Size{320, 50}));
    const auto view = std::make_shared<ui::View>();
    bannerEvent->delegate.call(&sdk::CustomEventBannerDelegate::customEventBannerDidReceiveAd, view);
    EXPECT_TRUE(bannerLoaded);
    // The same object, not a copy or a wrapper: the banner hands out the view the custom event
    // delivered.
    EXPECT_EQ(banner->view(), view);
    // A banner class is no interstitial's.
    EXPECT_FALSE(sdk::CustomEventClasses::makeInterstitial("TestBannerEvent"));

    // The log names the classes and the errors, never the mediation's parameter.
    std::vector<nlohmann::json> lookups, failures;
    for (const auto& call : log->calls()) {
        // dump() writes the whole argument tree as text, so the parameter would be found under
        // whatever key or depth it was logged.
        EXPECT_EQ(call.arguments.dump().find("secret-app-key"), std::string::npos) << call.name;
        if (call.name == "interstitial.customEvent") lookups.push_back(call.arguments);
        if (call.name == "interstitial.failed") failures.push_back(call.arguments);
    }
    // The entries come from the loads of served, failing and unknown, in that order, so index 2 is
    // the missing class. The banner's lookup is not among them.
    ASSERT_EQ(lookups.size(), 3u);
    EXPECT_EQ(lookups[2]["class"], "NoSuchEvent");
    EXPECT_EQ(lookups[2]["found"], false);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0]["domain"], "Other network");
    EXPECT_EQ(failures[0]["code"], 42);
}

TEST(AdScriptFile, ReadsEachNetworksAnswerAndNamesTheLineAtFault) {
    using sdk::AdAnswer;
    // The text mixes what the format allows: a comment line, an empty line, leading spaces, a tab
    // between words and a comment after an answer. Seven of its nine lines give an entry.
    const auto scripts = sdk::AdScriptFile::parse(
        "# answers for a run\n"
        "admob fill after 1.5\n"
        "\n"
        "  admob_2\tnofill   # the second unit\n"
        "mopub expire\n"
        "facebook fail-at-show after 0\n"
        "amazon dismiss\n"
        "admob_3 via AmazonAdapterAdmobInterstitial app-key\n"
        "* nofill after 2");
    // "*" is stored under the empty name. "after 0" compares equal to an answer given without a
    // delay, and the word after a custom-event class becomes its parameter.
    const sdk::AdScriptFile::Scripts expected = {
        {"admob", {AdAnswer::Fill, 1.5}},
        {"admob_2", {AdAnswer::NoFill}},
        {"mopub", {AdAnswer::Expire}},
        {"facebook", {AdAnswer::FailAtShow}},
        {"amazon", {AdAnswer::UserDismiss}},
        {"admob_3", {.customEvent = "AmazonAdapterAdmobInterstitial", .customEventParameter = "app-key"}},
        {"", {AdAnswer::NoFill, 2}},
    };
    EXPECT_EQ(scripts, expected);

    const std::pair<const char*, const char*> bad[] = {
        {"admob fill\nadcolony fill", "line 2: unknown network 'adcolony'"},
        {"admob fil", "line 1: unknown answer 'fil'"},
        {"\n\nmopub", "line 3: no answer for 'mopub'"},
        {"admob fill after", "line 1: an answer is followed only by 'after SECONDS'"},
        {"admob fill after -1", "line 1: an answer is followed only by 'after SECONDS'"},
        {"admob fill after nan", "line 1: an answer is followed only by 'after SECONDS'"},
        {"admob fill after 86401", "line 1: an answer is followed only by 'after SECONDS'"},
        {"admob fill soon", "line 1: an answer is followed only by 'after SECONDS'"},
        {"mopub via AmazonAdapterAdmobInterstitial",
         "line 1: only AdMob units are served through custom events"},
        {"admob via", "line 1: 'via' takes a custom-event class"},
        {"* via AmazonAdapterAdmobInterstitial", "line 1: only AdMob units are served through custom events"},
        {"admob fill\n# again\nadmob nofill", "line 3: 'admob' already has line 1"},
        {"* fill\n* nofill", "line 2: '*' already has line 1"},
    };
    for (const auto& [text, message] : bad) {
        try {
            sdk::AdScriptFile::parse(text);
            // Reached just when parse accepts a bad text. ADD_FAILURE records it and goes on, so
            // one accepted text does not hide the results of the others.
            ADD_FAILURE() << text << " was read";
        } catch (const sdk::AdScriptFile::Error& error) {
            EXPECT_TRUE(std::string_view(error.what()).starts_with(message)) << error.what();
        }
    }
    // A run of '#' is one long comment and would otherwise be valid, so the size is the sole
    // reason for the refusal.
    EXPECT_THROW(sdk::AdScriptFile::parse(std::string(sdk::AdScriptFile::kMaxBytes + 1, '#')),
                 sdk::AdScriptFile::Error);

    // From a file, the file is named with the line.
    zkxtest::TempDir folder;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // read() opens the file.
    std::ofstream(folder / "ads.txt") << "admob fill\nmopub sometimes\n";
    try {
        sdk::AdScriptFile::read(folder / "ads.txt");
        ADD_FAILURE() << "read";
    } catch (const sdk::AdScriptFile::Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind((folder / "ads.txt").string() + ":2: unknown answer", 0),
                  0u)
            << error.what();
    }
    // A file that cannot be opened gives the same error type as a bad line, so a caller needs one
    // handler for both.
    EXPECT_THROW(sdk::AdScriptFile::read(folder / "missing.txt"), sdk::AdScriptFile::Error);
}

TEST_F(SdkTest, TheProductSheetFinishesWithDone) {
    auto store = std::make_shared<sdk::RecordingStoreReview>(log);
    // The sheet cannot be presented before a product is loaded; the same call succeeds after
    // loadProductSheet has answered.
    EXPECT_FALSE(store->presentProductSheet(nullptr));
    bool loaded = false, finished = false;
    store->loadProductSheet("123", [&](bool ok, const std::string&) { loaded = ok; });
    harness.settle();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(store->presentProductSheet([&] { finished = true; }));
    // Tapping Done runs the callback given to presentProductSheet. The test then calls
    // dismissProductSheet, as the owner of the sheet would, before checking that it is gone.
    harness.tap("sdk.productSheet.done");
    EXPECT_TRUE(finished);
    store->dismissProductSheet();
    EXPECT_THROW(harness.view("sdk.productSheet.done"), std::out_of_range);
    EXPECT_EQ(ui::Window::keyWindow(), harness.window());
}

TEST_F(SdkTest, TheAnalyticsTrackerSendsItsFieldsWithEachHit) {
    sdk::RecordingAnalyticsTracker analytics(log);
    // There is no default tracker until one is made; the first one made becomes the default.
    EXPECT_FALSE(analytics.defaultTracker());
    auto tracker = analytics.trackerWithTrackingId("UA-1-1");
    EXPECT_EQ(analytics.defaultTracker(), tracker);
    tracker->set(sdk::Tracker::kScreenName, "MENU_RADIOS");
    tracker->set(sdk::Tracker::customDimension(3), "admob");
    tracker->send(sdk::Hit::event("VIEW_ADS", "BANNER", "Admob", 1));
    tracker->send(
        sdk::Hit::screenView().setCampaignParametersFromUrl("https://x.example/p?utm_source=news&a=b#f"));
    const auto calls = log->calls();
    // Making the tracker and setting its two fields leave entries 0 to 2, so the two hits are
    // entries 3 and 4.
    ASSERT_EQ(calls.size(), 5u);
    // The hit holds its own fields and those set on the tracker earlier: the screen name as "&cd"
    // and dimension 3 as "&cd3". Values are sent as text, so the event value 1 appears as "1".
    EXPECT_EQ(calls[3].arguments["hit"], (nlohmann::json{{"&t", "event"},
                                                         {"&ec", "VIEW_ADS"},
                                                         {"&ea", "BANNER"},
                                                         {"&el", "Admob"},
                                                         {"&ev", "1"},
                                                         {"&cd", "MENU_RADIOS"},
                                                         {"&cd3", "admob"}}));
    // The campaign source is read from utm_source in the address's query, "news" here.
    EXPECT_EQ(calls[4].arguments["hit"]["&cs"], "news");
    EXPECT_EQ(calls[4].arguments["hit"]["&t"], "screenview");
}

}  // namespace
