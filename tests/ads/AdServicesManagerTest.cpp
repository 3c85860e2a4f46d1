// The ad-services manager against a loopback settings service: what an answer stores and applies,
// when the settings are fetched again, which user actions reach the interstitial wrapper, answers
// that store nothing, the orders that only a new wrapper uses, the start's SDK set-up, and the
// banner objects' answers from the host.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ads/AdServices.h"
#include "ads/AdServicesManager.h"
#include "ads/AppRaterManager.h"
#include "ads/SessionManager.h"
#include "kit/InterstitialPause.h"
#include "platform/config/AppConfiguration.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sdk/Sdks.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;
using zkxtest::TestServer;

// The data provider's request arrives at this path. The fixture registers the same answer here and
// at kAddressPath, so a test can change its route without changing how it sets the answer.
constexpr const char* kServicePath = "/api/v2/kestar/adsettings";
constexpr const char* kAddressPath = "/adsettings/";
// In seconds, and taken from the manager so that the clock steps and stored ages below follow its
// refresh interval.
constexpr std::int64_t kEightHours = AdServicesManager::kAdSettingsRefreshInterval;

// How the host has the settings fetched.
enum class Route {
    // The web service's "adsettings" request of the data provider, as the application's host does.
    DataProvider,
    // A GET of the address the host gives.
    Address,
    // Neither: the settings are never fetched.
    None,
};

const char* routeName(Route route) {
    switch (route) {
        case Route::DataProvider:
            return "data provider";
        case Route::Address:
            return "address";
        case Route::None:
            return "none";
    }
    // Reached only for a value outside the enumerators. The switch has no default, which lets the
    // compiler warn when a new route is left out.
    return "";
}

// A host with fixed answers that fetches the settings by `route`; with `optional` false it
// implements none of the optional operations.
class TestHost final : public AdServicesDelegate {
public:
    // Each test pass gets a new host, so its counter and events start empty.
    TestHost(Route route, std::string address, bool optional = true)
        : route_(route), address_(std::move(address)), optional_(optional) {}

    // Counts only the fetches made through makeAdSettingRequest. Fetches by address go straight to
    // the server and show up only in the server's own request list.
    int settingsRequests = 0;
    // Keeps the calls in the order they came, each flattened to one string, so a single vector
    // comparison checks names, arguments and order together.
    std::vector<std::string> events;

    float getLongitude() override { return 2.5f; }
    float getLatitude() override { return 41.25f; }
    float getHorizontalAccuracy() override { return 65; }
    std::shared_ptr<ui::ViewController> getInterstitialRootViewController() override { return nullptr; }
    // The answer is built from the network's name, so the SDK log shows which network was asked
    // for: "admob_2" gives "unit-admob_2". The second argument plays no part.
    std::optional<std::string> getAdmobInterstitialID(const std::string& network, int) override {
        return "unit-" + network;
    }
    std::optional<std::string> getFacebookInterstitialId(int) override { return "fb-interstitial"; }
    std::optional<std::string> getMopubInterstitialId(int) override { return "mopub-interstitial"; }
    // The last four characters matter: the start's SDK log redacts the key and shows only "fe01",
    // which the set-up test expects.
    std::optional<std::string> getAmazonInterstitialId() override {
        return "amazonkey0000000000000000000fe01";
    }
    void interstitialWillAppear() override { events.push_back("interstitialWillAppear"); }
    void interstitialWillDisappear() override { events.push_back("interstitialWillDisappear"); }

    std::optional<std::string> getAdSettingsUrl() override { return address_; }
    // Counts before handing the completion on, so the count is already right when start() returns,
    // even though the answer arrives only once the run loop runs.
    void makeAdSettingRequest(SettingsCompletion completion) override {
        ++settingsRequests;
        ZKXDataProvider::adSettingsForServerAppCodename("zirizorevu", std::move(completion));
    }
    std::optional<std::string> getAdmobBannnerId(const std::string& network) override {
        return "banner-" + network;
    }
    std::optional<std::string> getMopubBannnerId() override { return "mopub-banner"; }
    std::optional<std::string> getFacebookBannnerId() override { return "fb-banner"; }
    std::shared_ptr<ui::View> getBannerView() override { return bannerView; }
    std::shared_ptr<ui::ViewController> getBannerViewController() override { return bannerController; }
    // Differs from the 7 that the manager answers for a host without this operation, so the banner
    // test can tell the host's size from the default.
    int getBannerSize() override { return 6; }
    void bannerWillAppear() override { events.push_back("bannerWillAppear"); }
    void bannerWillDisappear() override { events.push_back("bannerWillDisappear"); }
    // Joins the four parts with slashes: ADS, BANNER, admob and 1 become "ADS/BANNER/admob/1".
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                     long value) override {
        events.push_back(category + "/" + action + "/" + label + "/" + std::to_string(value));
    }
    // dump() without an indent writes compact JSON, so a King of Banner is recorded as the name, a
    // space and {"King":"Banner"}.
    void fbSendEvent(const std::string& name, const json& parameters) override {
        events.push_back(name + " " + parameters.dump());
    }

    // Decides what the manager believes the host implements. At most one of the two fetching
    // operations is reported: DataProvider reports the first, Address the second, None neither,
    // while the other optional operations depend on optional_ alone. With optional_ false the
    // route is of no effect, because both fetching operations are denied as well.
    bool respondsToSelector(std::string_view selector) const override {
        if (selector == "makeAdSettingRequest:") return optional_ && route_ == Route::DataProvider;
        if (selector == "getAdSettingsUrl") return optional_ && route_ == Route::Address;
        return optional_;
    }

    // Created once per host and not per call, so a test can compare pointers to see that the
    // manager passes on the host's own view and controller.
    std::shared_ptr<ui::View> bannerView = std::make_shared<ui::View>();
    std::shared_ptr<ui::ViewController> bannerController = std::make_shared<ui::ViewController>();

private:
    Route route_;
    std::string address_;
    bool optional_;
};

// Mixes true and false with 1 and 0 on purpose of coverage: flags must be read from either form,
// yet be stored just as they came. The interval of 5 and the switched-off banners make the applied
// rules easy to tell from values left over from before.
const json kFullAnswer = json::parse(R"({
    "error_code": 0,
    "ad": {"popup_menu_podcasts": true, "popup_menu_radios": 1, "popup_menu_tops": false,
           "popup_when_zapping": false, "popup_menu_news": true, "popup_menu_globe": true,
           "popup_menu_alerts": 0, "show_interstitial_every": 5, "show_banners": 0,
           "show_interstitials": 1, "show_native_ads": 0, "interstitial_timer": 180},
    "banners": [{"id": 7, "image_url": "https://images.invalid/7.png", "link": "https://store.invalid/7",
                 "description": "Seven"}],
    "native_ads": [{"id": 8}],
    "ad_network_priorities": {"banners": ["facebook", "admob"], "interstitials": ["mopub", "admob_2"]}
})");

// The base class supplies clock_, and time moves only when a test advances it. That makes stored
// timestamps exactly predictable. The tests follow one pattern: set the answer, start a manager,
// wait for the fetch, then compare the store, the rules or the call log.
class AdServicesManagerTest : public platformtest::VirtualTimeTest {
protected:
    // The answer for tests that set none: a success with no settings in it. It still stamps the
    // time of the last answer, which the eight-hour test relies on, and leaves rules and orders
    // alone. The body runs after the members are built, so server_ is ready here.
    AdServicesManagerTest() { answer(Answer::json(R"({"error_code":0})")); }

    // The settings service's answer, by either route.
    void answer(const Answer& answer) {
        // Matching is by path, so the "?format=json" on the host's address does not matter here.
        // Calling this again changes what later requests receive.
        server_.on("GET", kServicePath, answer);
        server_.on("GET", kAddressPath, answer);
    }

    // A manager started by a host of `route`, as the main content controller starts it.
    std::shared_ptr<AdServicesManager> start(Route route, bool optional = true) {
        // Replaces the fixture's host, so host_ refers to the latest start and its
        // settingsRequests begins at 0 again. Loops depend on that when they expect a count of 1
        // in every pass.
        host_ = std::make_shared<TestHost>(route, server_.url(std::string(kAddressPath) + "?format=json"),
                                           optional);
        auto manager = std::make_shared<AdServicesManager>(log_);
        // The loopback server speaks HTTPS with its own certificate. The authority has to be known
        // before the start below, because the start itself may already fetch from the address.
        manager->setCertificateAuthorityFileForTesting(TestServer::certificateFile());
        // The true switches the timer rule on, so the interstitial wrapper gets a time interval.
        // Tests of an untimed manager call startInterstitial with false instead.
        manager->startBannerAndInterstitial(true, host_);
        return manager;
    }

    // Runs the main queue until the service has had `count` requests in all and their answers were
    // handled.
    void awaitFetches(std::size_t count) {
        // The count is the server's total, not the number since the last wait, so loops pass the
        // earlier total plus one. A request is listed before its answer has been handled, hence
        // the second wait for an idle queue. A failed ASSERT here leaves only this helper; the
        // calling test goes on to its next line.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return server_.requests().size() >= count; },
                                                platform::RunLoop::scaledTimeout(20s)))
            << "waited for " << count << " settings requests";
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)))
            << "waited for the answers to be handled";
    }

    // Drops the fraction of the virtual clock's time, giving whole seconds as the stored timestamp
    // is compared in.
    static std::int64_t now() {
        return static_cast<std::int64_t>(platform::Clock::current()->wallSecondsSince1970());
    }

    // Reads the settings store directly, past the accessors of AdServices, and gives nullopt for a
    // key that was not written.
    static std::optional<json> stored(const char* key) {
        return platform::SettingsStore::standard().objectForKey(key);
    }

    // Every key an answer writes, as stored.
    static json storedKeys() {
        // Absent keys are left out instead of being set to null, so comparing two of these objects
        // also catches a key that appeared or vanished. With nothing stored the result is {}.
        json keys = json::object();
        for (const char* key : {AdServices::kLastAdSettingRequestTimestampKey, AdServices::kAdRulesKey,
                                AdServices::kHouseAdsBannersKey, AdServices::kHouseAdsNativeAdsKey,
                                AdServices::kBannerPriorityKey, AdServices::kInterstitialPriorityKey}) {
            if (auto value = stored(key)) keys[key] = *value;
        }
        return keys;
    }

    // The names of the calls the wrappers' stand-ins recorded.
    std::vector<std::string> interstitialCalls() const { return log_->names("interstitialWrapper"); }

    // Declared first and so destroyed last, after the members that may still use the settings.
    // Tests that loop open another home in each pass, so that one case's stored values don't reach
    // the next.
    zkxtest::TestHome home_;
    platform::NotificationCenter::ScopedDefaultCenterForTesting notifications_;
    // One log for both the SDK calls and the wrappers' calls, which is what lets a test check
    // their order relative to each other. It must come before sdks_, whose initializer uses it.
    std::shared_ptr<sdk::CallLog> log_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    // The account's last four characters, "ab12", are what the set-up test finds in the redacted
    // InMobi call.
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{
        json{{"ads", {{"inmobi_account_id", "inmobiaccount0000000000000000ab12"}}}}};
    sdk::Sdks::ScopedSharedForTesting sdks_{sdk::Sdks::recording(log_)};
    // Must stay ahead of service_, which is built from it and has to be gone before the server is.
    TestServer server_{TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    SessionManager::ScopedSharedManagerForTesting sessions_;
    // What the manager installs at its start goes at the end.
    kit::InterstitialPause::ScopedForTesting interstitialPause_{{}};
    // Kept by the fixture so that tests can read the count and events of the host that start()
    // made.
    std::shared_ptr<TestHost> host_;
};

// Runs the same settings through both routes and expects the same outcome. Only the wrapping
// differs: the address puts them one level down.
TEST_F(AdServicesManagerTest, AFullAnswerStoresEveryKeyAndAppliesItsRulesAtOnce) {
    struct Case {
        Route route;
        json body;
    };
    // The address answers with the settings under "objects".
    const Case cases[] = {{Route::DataProvider, kFullAnswer},
                          {Route::Address, json{{"objects", kFullAnswer}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(routeName(c.route));
        // Without a home of its own the second pass would find the first one's timestamp, only 90
        // seconds old, and the start would not fetch at all.
        zkxtest::TestHome home;
        answer(Answer::json(c.body.dump()));
        // Makes this pass's request the first in the list, as awaitFetches(1) and at(0) below
        // assume.
        server_.clearRequests();
        // What a house-ad view would read when told that the list changed.
        std::vector<json> seenByObservers;
        // The observers read the store inside the callback. They therefore see the new lists only
        // if the manager stores them before it posts the notifications.
        auto& center = platform::NotificationCenter::defaultCenter();
        auto banners = center.addObserver(AdServicesManager::kHouseAdsChangedNotification, [&](const auto&) {
            seenByObservers.push_back(*AdServices::houseAdsBanners());
        });
        auto native = center.addObserver(
            AdServicesManager::kHouseAdsNativeAdsChangedNotification,
            [&](const auto&) { seenByObservers.push_back(*AdServices::houseAdsNativeAds()); });
        // Gives each pass its own time, so a timestamp left by the other pass could not match.
        clock_->advance(90s);

        const auto manager = start(c.route);
        awaitFetches(1);

        // The values are expected as the answer had them: popup_menu_radios stays 1 in the store
        // and becomes true only in the rules. Time stands still during the fetch, so the timestamp
        // equals now() exactly.
        EXPECT_EQ(storedKeys(), (json{{"k_last_adsetting_request_timestamp", static_cast<double>(now())},
                                      {"k_ad_services_ad_rules", kFullAnswer["ad"]},
                                      {"k_ad_services_house_ads_banners", kFullAnswer["banners"]},
                                      {"k_ad_services_house_ads_native_ads", kFullAnswer["native_ads"]},
                                      {"k_ad_banner_priority", {"facebook", "admob"}},
                                      {"k_ad_services_interstitial_priority", {"mopub", "admob_2"}}}));
        // Fixes the number and order of the notifications too: one for the banners, then one for
        // the native ads.
        EXPECT_EQ(seenByObservers, (std::vector<json>{kFullAnswer["banners"], kFullAnswer["native_ads"]}));
        // Shows the mapping from answer to rules: 1 becomes true, 0 becomes false, the interval
        // stays 5. Some spellings differ, so the answer's show_interstitials lands in
        // show_interstitals and show_native_ads in show_nativeAds.
        EXPECT_EQ(manager->rules(), (AdServicesManager::Rules{.popup_menu_radios = true,
                                                              .popup_menu_podcasts = true,
                                                              .popup_menu_tops = false,
                                                              .popup_menu_news = true,
                                                              .popup_menu_globe = true,
                                                              .popup_menu_alerts = false,
                                                              .popup_when_zapping = false,
                                                              .show_interstitial_every = 5,
                                                              .show_interstitals = true,
                                                              .show_banners = false,
                                                              .show_nativeAds = false}));
        // The running wrapper counts with the new interval at once.
        EXPECT_EQ(manager->interstitialWrapper()->deltaZapping(), 5);
        const auto request = server_.requests().at(0);
        if (c.route == Route::DataProvider) {
            EXPECT_EQ(host_->settingsRequests, 1);
            EXPECT_EQ(request.param("app_codename"), "zirizorevu");
        } else {
            EXPECT_EQ(request.path, kAddressPath);
        }
    }
}

TEST_F(AdServicesManagerTest, TheSettingsAreAskedForAgainJustPastEightHours) {
    // The store is empty, so the start fetches at once. That gives the first count and the moment
    // from which the interval is measured.
    const auto manager = start(Route::DataProvider);
    awaitFetches(1);
    EXPECT_EQ(host_->settingsRequests, 1);

    // Stops one second short of the interval. The two seconds added later land one second past it,
    // so the tick is pinned between these points.
    clock_->advance(std::chrono::seconds(kEightHours - 1));
    // Lets queued work run first, so a fetch that came too early would already be counted by the
    // check below.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(host_->settingsRequests, 1) << "no tick before eight hours";

    clock_->advance(2s);
    awaitFetches(2);
    EXPECT_EQ(host_->settingsRequests, 2);
    // The second answer moves the stamp to its own time, so the next start measures from this
    // fetch and not from the first.
    EXPECT_EQ(AdServices::lastAdSettingRequestTimestamp(), now());

    // Stopped, the manager asks no more.
    manager->stop();
    EXPECT_FALSE(manager->isSettingsTimerRunning());
    // Two whole intervals, so a timer that had survived the stop would have come due by now.
    clock_->advance(std::chrono::seconds(2 * kEightHours));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(host_->settingsRequests, 2);
}

// A start asks when the stored age is at least the interval less kFetchSlack, when no time is
// stored, or when the time lies in the future. The cases sit on both sides of the limit: one
// second under it doesn't ask, the limit itself does.
TEST_F(AdServicesManagerTest, AStartAsksOnlyWhenTheLastAnswerIsOldEnough) {
    struct Case {
        const char* name;
        // The stored time of the last answer, from now; none when never stored.
        std::optional<std::int64_t> age;
        bool asks;
    };
    // The age is subtracted from now, so 3600 stores a time an hour back and -86400 stores one a
    // day ahead.
    const Case cases[] = {
        {"first launch", std::nullopt, true},
        {"just now", 0, false},
        {"an hour ago", 3600, false},
        // An answer comes a little after the tick that asked for it.
        {"a minute short of eight hours", kEightHours - AdServicesManager::kFetchSlack - 1, false},
        {"within a minute of eight hours", kEightHours - AdServicesManager::kFetchSlack, true},
        {"eight hours ago", kEightHours, true},
        {"a day ago", 86400, true},
        // A clock set back leaves a time in the future, which must not hold every fetch back.
        {"a day ahead", -86400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::TestHome home;
        // With no age the key is left unwritten, which is the state of a first launch, not the
        // same as a stored 0.
        if (c.age)
            ZKUDefaults::setUserDefaultWithObject(static_cast<double>(now() - *c.age),
                                                  AdServices::kLastAdSettingRequestTimestampKey);
        // The server's list keeps growing over the cases, so the wait below counts from here.
        const auto requests = server_.requests().size();
        const auto manager = start(Route::DataProvider);
        // Checked without running the loop: the start asks its host before it returns.
        EXPECT_EQ(host_->settingsRequests, c.asks ? 1 : 0);
        // Waits only where a request is due, as the wait would otherwise run into its timeout. It
        // also lets the answer be handled while this pass's home is still in place.
        if (c.asks) awaitFetches(requests + 1);
    }
}

// By default kinds 0 to 3 are held back, and each needs its menu flag on. Kinds 4 and 5 work the
// other way round and are held back once the globe and alerts flags are on. Kind 6 follows
// popup_when_zapping. Kinds 7 and 8 depend only on show_interstitials, which overrules all the
// others when off.
TEST_F(AdServicesManagerTest, EachKindOfUserActionReachesTheWrapperByItsRule) {
    struct Case {
        const char* name;
        json rules;
        // Whether kinds 0 to 8 reach the wrapper.
        std::vector<bool> reach;
    };
    const Case cases[] = {
        {"defaults", json::object(), {false, false, false, false, true, true, true, true, true}},
        {"every menu on",
         {{"popup_menu_radios", true},
          {"popup_menu_podcasts", true},
          {"popup_menu_tops", true},
          {"popup_menu_news", true}},
         {true, true, true, true, true, true, true, true, true}},
        {"globe and alerts on hold their kinds back",
         {{"popup_menu_globe", true}, {"popup_menu_alerts", 1}},
         {false, false, false, false, false, false, true, true, true}},
        {"no zapping",
         {{"popup_when_zapping", false}},
         {false, false, false, false, true, true, false, true, true}},
        {"interstitials off",
         {{"show_interstitials", 0}, {"popup_menu_radios", true}},
         {false, false, false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::TestHome home;
        // The rules travel as a successful answer, so the cases cover the reading of the flags as
        // well as the decision.
        answer(Answer::json(json{{"error_code", 0}, {"ad", c.rules}}.dump()));
        const auto requests = server_.requests().size();
        const auto manager = start(Route::DataProvider);
        awaitFetches(requests + 1);
        for (int kind = 0; kind < static_cast<int>(c.reach.size()); ++kind) {
            SCOPED_TRACE(kind);
            // Drops the calls of the start and of the previous kind, so the list compared below
            // holds only what this action caused.
            log_->clear();
            manager->showInterstitial(kind);
            // Exactly one "show" or no wrapper call at all; a second show would fail as well.
            EXPECT_EQ(interstitialCalls(),
                      c.reach[kind] ? std::vector<std::string>{"show"} : std::vector<std::string>{});
        }
    }
}

// An answer is taken whole or not at all. Several cases put a valid show_interstitials of 0 beside
// an error code or a bad flag, and a manager that applied the good part would fail the checks on
// the rules.
TEST_F(AdServicesManagerTest, BadAnswersStoreNothingAndTheNextStartAsksAgain) {
    struct Case {
        const char* name;
        Route route;
        Answer answer;
    };
    // Complete, valid settings under a failing status: only the status can be the reason to turn
    // them down.
    const std::string full = kFullAnswer.dump();
    const Case cases[] = {
        {"status 500", Route::DataProvider, Answer::json(full, 500)},
        {"status 500 at the address", Route::Address, Answer::json(full, 500)},
        {"status 404 at the address", Route::Address, Answer::json(full, 404)},
        {"error code 1", Route::DataProvider,
         Answer::json(R"({"error_code":1,"ad":{"show_interstitials":0}})")},
        {"error code 1 at the address", Route::Address,
         Answer::json(R"({"error_code":1,"ad":{"show_interstitials":0}})")},
        {"not JSON at the address", Route::Address, Answer::text("<html>busy</html>")},
        {"settings that are a list", Route::Address, Answer::json(R"({"objects":[1,2]})")},
        {"rules that are a list", Route::DataProvider, Answer::json(R"({"error_code":0,"ad":[]})")},
        {"a flag that is a word", Route::DataProvider,
         Answer::json(R"({"error_code":0,"ad":{"show_interstitials":0,"popup_menu_radios":"often"}})")},
        {"a negative interval", Route::DataProvider,
         Answer::json(R"({"error_code":0,"ad":{"show_interstitial_every":-2}})")},
        {"house ads that are an object", Route::DataProvider,
         Answer::json(R"({"error_code":0,"banners":{"id":1}})")},
        {"an order that is a name", Route::DataProvider,
         Answer::json(R"({"error_code":0,"ad_network_priorities":{"banners":"admob"}})")},
        {"an order of numbers", Route::DataProvider,
         Answer::json(R"({"error_code":0,"ad_network_priorities":{"interstitials":[1,2]}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::TestHome home;
        // The last good answer, nine hours old.
        const double lastAnswer = static_cast<double>(now() - 9 * 3600);
        ZKUDefaults::setUserDefaultWithObject(lastAnswer, AdServices::kLastAdSettingRequestTimestampKey);
        ZKUDefaults::setUserDefaultWithObject(json{{"popup_menu_radios", true}}, AdServices::kAdRulesKey);
        // Holds two keys, the old timestamp and the stored rules. The timestamp must survive
        // unchanged, since a new one would make the next start wait for eight hours.
        const auto before = storedKeys();
        answer(c.answer);
        const auto requests = server_.requests().size();

        auto manager = start(c.route);
        awaitFetches(requests + 1);
        EXPECT_EQ(storedKeys(), before);
        // The stored rules don't mention interstitials, so true is the default. It would be false
        // had the 0 from a rejected answer been applied.
        EXPECT_TRUE(manager->rules().show_interstitals);
        EXPECT_TRUE(manager->rules().popup_menu_radios) << "the stored rules still apply";

        // The next launch asks again.
        manager = start(c.route);
        // Two requests since the case began: the rejected one and that of the second start, which
        // found the timestamp still nine hours old.
        awaitFetches(requests + 2);
    }
}

TEST_F(AdServicesManagerTest, AnAnswerWithOnlyTheOrdersStoresThemForTheNextWrappers) {
    const auto manager = start(Route::DataProvider);
    awaitFetches(1);
    // Holding the pointers lets the test check later that the same wrappers are still in use and
    // keep their order.
    const auto interstitial = manager->interstitialWrapper();
    const auto banner = manager->bannerWrapper();
    EXPECT_EQ(interstitial->priority(), AdServices::defaultPriority());
    EXPECT_EQ(banner->priority(), AdServices::defaultPriority());
    // A copy, so that a change to the manager's rules would show in the comparison further down.
    const auto rules = manager->rules();

    // Has no "ad" part, so the rules must stay as they are while both orders are stored.
    answer(Answer::json(
        R"({"error_code":0,"ad_network_priorities":{"banners":["amazon","admob"],"interstitials":["facebook"]}})"));
    // The running manager's own timer causes the second fetch; there is no new start here.
    clock_->advance(std::chrono::seconds(kEightHours));
    awaitFetches(2);
    EXPECT_EQ(AdServices::bannerPriority(), (std::vector<std::string>{"amazon", "admob"}));
    EXPECT_EQ(AdServices::interstitialPriority(), (std::vector<std::string>{"facebook"}));
    // The same object as before the answer: new orders don't make the manager rebuild a running
    // wrapper.
    EXPECT_EQ(manager->interstitialWrapper(), interstitial);
    EXPECT_EQ(interstitial->priority(), AdServices::defaultPriority());
    EXPECT_EQ(banner->priority(), AdServices::defaultPriority());
    EXPECT_EQ(manager->rules(), rules);

    // The next launch's wrappers take the new orders.
    const auto next = start(Route::None);
    // This host fetches nothing, so the orders can only have come from the store.
    EXPECT_EQ(next->interstitialWrapper()->priority(), (std::vector<std::string>{"facebook"}));
    EXPECT_EQ(next->bannerWrapper()->priority(), (std::vector<std::string>{"amazon", "admob"}));
}

TEST_F(AdServicesManagerTest, TheStartSetsUpTheNetworksAndTheWrappersFromTheStoredSettings) {
    // Written before the start, as an earlier launch would have left them.
    ZKUDefaults::setUserDefaultWithObject(json{{"popup_menu_globe", true}, {"show_interstitial_every", 4}},
                                          AdServices::kAdRulesKey);
    // A list of plain strings becomes a JSON array. The doubled braces one statement up hold name
    // and value pairs and become an object.
    ZKUDefaults::setUserDefaultWithObject(json{"admob_2", "mopub"}, AdServices::kInterstitialPriorityKey);
    // Reaches the wrapper only because start() switches the timer rule on.
    ZKUDefaults::setUserDefaultWithObject(200, AdServices::kInterstitialDeltaTimerKey);
    const auto manager = start(Route::None);

    // The stored rules apply before any answer.
    EXPECT_TRUE(manager->rules().popup_menu_globe);
    EXPECT_EQ(manager->rules().show_interstitial_every, 4);
    EXPECT_TRUE(manager->interstitialUseTimer());
    // A reference that doesn't keep the wrapper alive. The manager owns it, so it must not be used
    // after the stop() at the end of this test.
    const auto& wrapper = *manager->interstitialWrapper();
    EXPECT_EQ(wrapper.priority(), (std::vector<std::string>{"admob_2", "mopub"}));
    EXPECT_EQ(wrapper.deltaZapping(), 4);
    EXPECT_EQ(wrapper.deltaTimer(), 200);
    EXPECT_EQ(host_->settingsRequests, 0) << "this host fetches nothing";
    // The timer runs even when the host offers no way to fetch.
    EXPECT_TRUE(manager->isSettingsTimerRunning());

    // The networks' set-up, keys shown only by their last characters.
    const json kAdmobLoad = {{"network", "admob_2"},
                             {"request", {{"accuracy", 65.0}, {"latitude", 41.25}, {"longitude", 2.5}}},
                             {"unit_id", "unit-admob_2"}};
    std::vector<json> calls;
    // Turns each call into an array of SDK, name and arguments, so a failure prints it readably.
    for (const auto& call : log_->calls()) calls.push_back({call.sdk, call.name, call.arguments});
    // Compares the whole sequence, so a missing, extra or moved call fails. The networks are set
    // up before a wrapper is built, and the wrapper's "start" comes last, after the banner
    // wrapper. The banner order is the default one because only an interstitial order was stored.
    EXPECT_EQ(calls,
              (std::vector<json>{
                  {"ads", "initializeInMobi", {{"account_id", "<redacted>"}, {"ends_with", "ab12"}}},
                  {"ads", "registerAmazonAppKey", {{"app_key", "<redacted>"}, {"ends_with", "fe01"}}},
                  {"interstitialWrapper",
                   "init",
                   {{"priority", {"admob_2", "mopub"}}, {"delta_zapping", 4}, {"delta_timer", 200}}},
                  // Its timer and zapping objects start loading the first network at once.
                  {"ads", "setApplicationMuted", {{"muted", true}, {"volume", 0.0}}},
                  {"ads", "makeInterstitial", {{"network", "admob_2"}, {"unit_id", "unit-admob_2"}}},
                  {"ads", "interstitial.load", kAdmobLoad},
                  {"ads", "setApplicationMuted", {{"muted", true}, {"volume", 0.0}}},
                  {"ads", "makeInterstitial", {{"network", "admob_2"}, {"unit_id", "unit-admob_2"}}},
                  {"ads", "interstitial.load", kAdmobLoad},
                  {"bannerWrapper", "init", {{"priority", AdServices::defaultPriority()}}},
                  // Its banner object asks the first network for a tablet's banner.
                  {"ads",
                   "makeBanner",
                   {{"height", 90.0}, {"network", "admob"}, {"unit_id", "banner-admob"}, {"width", 728.0}}},
                  {"ads",
                   "banner.setAutomaticRefresh",
                   {{"network", "admob"}, {"on", true}, {"unit_id", "banner-admob"}}},
                  {"ads",
                   "banner.load",
                   {{"network", "admob"}, {"request", kAdmobLoad["request"]}, {"unit_id", "banner-admob"}}},
                  {"interstitialWrapper", "start", json::object()},
              }));

    // Pop-ups pause and resume the wrapper; the timer interval passes while the timer rule is on.
    log_->clear();
    // Goes through the kit's static calls and not the manager, which shows that the start
    // installed its pause and resume there.
    kit::InterstitialPause::pauseInterstitials();
    EXPECT_EQ(wrapper.state(), InterstitialWrapper::kStatePaused);
    kit::InterstitialPause::resumeInterstitials();
    manager->setInterstitialDeltaTimer(150);
    manager->setInterstitialDeltaZapping(2);
    EXPECT_EQ(interstitialCalls(),
              (std::vector<std::string>{"pause", "resume", "setDeltaTimer", "setDeltaZapping"}));

    // Without the timer rule the interval stays 0 and is not passed on.
    const auto untimed = std::make_shared<AdServicesManager>(log_);
    untimed->startInterstitial(false, host_);
    // The store still holds 200 from above, yet without the timer rule it isn't used.
    EXPECT_EQ(untimed->interstitialWrapper()->deltaTimer(), 0);
    // startInterstitial sets up no banners, unlike the start used for the first manager.
    EXPECT_FALSE(untimed->bannerWrapper());
    log_->clear();
    untimed->setInterstitialDeltaTimer(150);
    EXPECT_EQ(interstitialCalls(), std::vector<std::string>{});

    manager->stop();
    // Stopping lets go of both wrappers, after which the accessors return null.
    EXPECT_FALSE(manager->interstitialWrapper());
    EXPECT_FALSE(manager->bannerWrapper());
}

TEST_F(AdServicesManagerTest, EachSessionsIntervalReachesTheTimedWrapper) {
    auto& sessions = sessions_.instance();
    // The session begins before the manager starts, so its interval is already there for the
    // wrapper to take.
    sessions.initSession();
    const auto manager = start(Route::None);
    EXPECT_EQ(manager->interstitialWrapper()->deltaTimer(), 298) << "the first session's, at the start";

    // After 61 minutes in the background, the next initSession counts as a second session. There
    // is no new start in between, so the change from 298 to 188 has to reach the wrapper that is
    // already running.
    sessions.didEnterBackground();
    clock_->advance(61min);
    sessions.initSession();
    EXPECT_EQ(manager->interstitialWrapper()->deltaTimer(), 188) << "the second session's";

    const auto untimed = std::make_shared<AdServicesManager>(log_);
    untimed->startInterstitial(false, host_);
    EXPECT_EQ(untimed->interstitialWrapper()->deltaTimer(), 0) << "no timer rule, no interval";
}

TEST_F(AdServicesManagerTest, BeforeItsStartTheManagerShowsNothingAndFetchesNothing) {
    const auto manager = std::make_shared<AdServicesManager>(log_);
    // Kinds 4, 6 and 7 would reach a started manager's wrapper under the default rules, so it is
    // the missing start that holds them back here. Kind 0 is off by default in any case.
    for (int kind : {0, 4, 6, 7}) manager->showInterstitial(kind);
    // With no wrapper yet, both calls must simply do nothing.
    manager->pauseInterstitials();
    manager->resumeInterstitials();
    manager->makeAdSettingRequest();
    // A request put on the queue would be sent during this run, so the empty server list below
    // means that none was made.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(interstitialCalls(), std::vector<std::string>{});
    EXPECT_TRUE(server_.requests().empty());
    // InMobi is set up when the manager is constructed. The Amazon registration takes its key from
    // the host and so is absent. Each of the four actions is recorded, whether or not it could
    // show anything.
    EXPECT_EQ(log_->names("ads"),
              (std::vector<std::string>{"initializeInMobi", "showInterstitial", "showInterstitial",
                                        "showInterstitial", "showInterstitial"}))
        << "the requests are recorded, and only the networks' set-up reached an SDK";
}

TEST_F(AdServicesManagerTest, BannerObjectsGetTheHostsAnswersOrTheDefaults) {
    for (bool optional : {true, false}) {
        SCOPED_TRACE(optional ? "a host with every operation" : "a host with only the required ones");
        const auto manager = start(Route::None, optional);
        // Calls go through the interface that the banner objects use, not the manager's own type.
        BannerObjectDelegate& banners = *manager;
        // Drops whatever the start itself reported, so only the four calls below can appear.
        host_->events.clear();
        banners.gaSendEvent("ADS", "BANNER", "admob", 1);
        banners.fbSendEvent("Ads", {{"King", "Banner"}});
        banners.bannerWillAppear();
        banners.bannerWillDisappear();
        // The position is required of every host.
        EXPECT_EQ(banners.getLatitude(), 41.25f);
        EXPECT_EQ(banners.getLongitude(), 2.5f);
        EXPECT_EQ(banners.getHorizontalAccuracy(), 65.f);
        if (optional) {
            EXPECT_EQ(banners.getAdmobId("admob_2"), "banner-admob_2");
            EXPECT_EQ(banners.getMopubId(), "mopub-banner");
            EXPECT_EQ(banners.getFacebookId(), "fb-banner");
            // Compares pointers: the manager hands over the host's own objects.
            EXPECT_EQ(banners.getBannerView(), host_->bannerView);
            EXPECT_EQ(banners.getViewController(), host_->bannerController);
            EXPECT_EQ(banners.getBannerSize(), 6);
            EXPECT_EQ(host_->events,
                      (std::vector<std::string>{"ADS/BANNER/admob/1", R"(Ads {"King":"Banner"})",
                                                "bannerWillAppear", "bannerWillDisappear"}));
        } else {
            // A host that doesn't report an operation isn't called for it, although this one would
            // have an answer. The manager gives nullopt, null or its own size instead.
            EXPECT_EQ(banners.getAdmobId("admob"), std::nullopt);
            EXPECT_EQ(banners.getMopubId(), std::nullopt);
            EXPECT_EQ(banners.getFacebookId(), std::nullopt);
            EXPECT_EQ(banners.getBannerView(), nullptr);
            EXPECT_EQ(banners.getViewController(), nullptr);
            EXPECT_EQ(banners.getBannerSize(), 7);
            // The two events and two banner calls above were dropped without reaching the host.
            EXPECT_EQ(host_->events, std::vector<std::string>{});
        }
    }
}

}  // namespace
