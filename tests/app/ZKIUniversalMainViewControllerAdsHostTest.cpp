// The main content controller as the host of the ads layer: the start with keys from the
// configuration and the settings from the web service, the ad units by network and idiom, the
// banner size codes, an interstitial's appearance and disappearance, and the analytics relays.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServices.h"
#include "ads/AdServicesManager.h"
#include "app/AppScenes.h"
#include "app/navigation/ZKIUniversalMainViewController.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "app/tips/BTBalloon.h"
#include "app/tips/ZKITutorialManager.h"
#include "platform/config/AppConfiguration.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"
#include "services/ZKUDefaults.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Starts the whole application on a replaced configuration and a loopback web service, then plays
// the part of the ads layer towards the main content controller. Each test begins with launch(),
// which returns that controller once the ad settings have been answered, whichever idiom the
// device has. What the controller answers is compared directly; what it passes on is read from two
// logs, the ads manager's own for its wrappers and the environment's for the outside SDKs. The
// phone and the tablet share one list of expected answers, with the idiom choosing where they
// differ.
constexpr const char* kAdSettingsPath = "/api/v2/kestar/adsettings";

// The configuration of the resource folder with ad units and keys of the test's own.
json configuration() {
    auto all = json::parse(std::ifstream(platform::Paths::resources() / "config.json"));
    // The assignment replaces the whole section, so an ad key left out here is absent even if the
    // resource file has it, while the other sections stay as they are in the file.
    all["ads"] = {
        {"inmobi_account_id", "1111111111111111111111111111c0de"},
        {"amazon_app_key", "2222222222222222222222222222a11e"},
        {"admob_banner_unit", "ca-app-pub-1234567890123456/1000000001"},
        {"admob_2_banner_unit", "ca-app-pub-1234567890123456/1000000002"},
        {"admob_interstitial_unit", "ca-app-pub-1234567890123456/2000000001"},
        {"admob_2_interstitial_unit", "ca-app-pub-1234567890123456/2000000002"},
        {"mopub_banner_unit_phone", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0001"},
        {"mopub_banner_unit_tablet", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0002"},
        {"mopub_interstitial_unit_phone", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0003"},
        {"mopub_interstitial_unit_tablet", "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0004"},
        {"facebook_banner_placement", "123456789012345_000000000000001"},
        {"facebook_interstitial_placement", "123456789012345_000000000000002"},
    };
    return all;
}

class AdsHostTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    // The device has to be known when the base environment is built, before the body of a derived
    // fixture runs, so it comes in as a parameter.
    explicit AdsHostTest(ui::Device device = ui::Device::phone()) : ShellEnvironment(std::move(device)) {
        ZKUDefaults::setSawTutorial(true);
        // Registered before the launch, because the start itself asks for it. The false rule is
        // what later holds an interstitial back at a station switch.
        service_.on("GET", kAdSettingsPath,
                    zkxtest::Answer::json(R"({"error_code":0,"ad":{"popup_when_zapping":false}})"));
    }

    // The application started with its main storyboard, as the shell starts it, and the ad
    // settings asked for at the start answered.
    std::shared_ptr<ZKIUniversalMainViewController> launch() {
        const auto root = launchApplication(app::mainStoryboardName());
        harness().settle();
        // Two waits are needed: the run loop could be idle before the request has gone out, so its
        // arrival comes first and the answer's handling second. These are EXPECT checks because
        // gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !service_.requestsTo(kAdSettingsPath).empty(); },
                                                platform::RunLoop::scaledTimeout(20s)))
            << "waited for the ad settings request of the start";
        EXPECT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)))
            << "waited for the ad settings answer";
        // The tablet's root is the main content; the phone's holds it on the right of its menu.
        if (auto phone = std::dynamic_pointer_cast<ZKIViewController>(root)) return phone->rightVC();
        // A root of some other class gives null here, and the tests use the result without
        // checking it.
        return std::dynamic_pointer_cast<ZKIUniversalMainViewController>(root);
    }

    // As members, the replacements are in place before a test's body can call launch() and are
    // undone when the fixture goes. The start therefore reads the units given above.
    platform::AppConfiguration::ScopedReplacementForTesting configuration_{configuration()};
    zkxtest::TestServer service_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService useService_{service_};
    zkxtest::ScopedCodeName codeName_;
    ZKITutorialManager::ScopedSharedInstanceForTesting tips_;
    // The manager the start finds, with a log of its wrappers' calls that keeps them to be read.
    AdServicesManager::ScopedSharedInstanceForTesting manager_{
        std::make_shared<AdServicesManager>(std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls))};
};

// Runs the same launch with a tablet, whose root is cast straight to the main content.
class AdsHostOnATabletTest : public AdsHostTest {
protected:
    AdsHostOnATabletTest() : AdsHostTest(ui::Device::tablet()) {}
};

TEST_F(AdsHostTest, TheStartSetsUpTheNetworksWithTheConfiguredKeysAndAppliesTheServicesSettings) {
    const auto main = launch();
    const auto manager = AdServicesManager::shareInstance();
    EXPECT_EQ(manager->adDelegate(), main);
    EXPECT_TRUE(manager->interstitialUseTimer());
    ASSERT_TRUE(manager->interstitialWrapper());
    // The wrapper refers to the manager weakly, hence the lock; the manager owns the wrapper, and
    // a strong reference back would keep both alive.
    EXPECT_EQ(manager->bannerWrapper()->delegate().lock(), manager);

    // The outside SDKs' log shows the set-up with the configured keys, never whole.
    // Then the interstitials load, the first network with the configured unit.
    std::vector<json> setUp;
    // Keeps the ads calls in the order they were made, each as a pair of name and arguments, since
    // the same log also takes the calls of other SDKs.
    for (const auto& call : callLog().calls()) {
        if (call.sdk == "ads") setUp.push_back({call.name, call.arguments});
    }
    // Stops here on a short log, because the resize below would otherwise fill it up with null
    // entries.
    ASSERT_GE(setUp.size(), 4u);
    // Only the first four calls are compared; further ones may follow as more networks load.
    setUp.resize(4);
    // The order is part of the check: both keys are registered and the sound is muted before the
    // first interstitial is made. Of a key the log keeps the last four characters, so the account
    // id ending in "c0de" can be recognised.
    EXPECT_EQ(setUp, (std::vector<json>{
                         {"initializeInMobi", {{"account_id", "<redacted>"}, {"ends_with", "c0de"}}},
                         {"registerAmazonAppKey", {{"app_key", "<redacted>"}, {"ends_with", "a11e"}}},
                         {"setApplicationMuted", {{"muted", true}, {"volume", 0.0}}},
                         {"makeInterstitial",
                          {{"network", "admob"}, {"unit_id", "ca-app-pub-1234567890123456/2000000001"}}},
                     }));

    // The service's settings, asked for with the code name, are stored and apply.
    EXPECT_EQ(service_.requestsTo(kAdSettingsPath).at(0).param("app_codename"), "zirizorevu");
    // What is stored is the answer's "ad" object alone, without the error code around it.
    EXPECT_EQ(AdServices::adRules(), (json{{"popup_when_zapping", false}}));
    EXPECT_FALSE(manager->rules().popup_when_zapping);
    // A station switch asks for interstitials of kind 6, which these rules hold back.
    auto& wrappers = *manager->eventLog();
    // The start has already used the wrappers, so their log is emptied to leave just the calls
    // caused by the station switches.
    wrappers.clear();
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(901);
    radio->setTitle("Jazz FM");
    main->streamableObjectSelected(radio, nullptr);
    EXPECT_EQ(wrappers.names("interstitialWrapper"), std::vector<std::string>{});
    // The rule is turned on directly in the manager, without another request. The same station
    // selected again then gives one "show", so the rule is what made the difference and not the
    // station.
    manager->setAdRules({{"popup_when_zapping", true}});
    main->streamableObjectSelected(radio, nullptr);
    EXPECT_EQ(wrappers.names("interstitialWrapper"), std::vector<std::string>{"show"});
}

// The host's answers on `main` for a phone (or a tablet).
void expectAnswersOfTheIdiom(ZKIUniversalMainViewController& main, bool tablet) {
    // An answer is optional because the host gives none for a name it does not know, such as
    // "admob_3", and that must stay distinct from an empty unit.
    struct Unit {
        const char* name;
        std::optional<std::string> answer;
        std::optional<std::string> expected;
    };
    // The host is asked for all answers while this table is built; the loop below only compares
    // them. "mopub" is refused as an interstitial name here, since that network's units come from
    // their own methods.
    const Unit units[] = {
        {"admob interstitial", main.getAdmobInterstitialID("admob", 1),
         "ca-app-pub-1234567890123456/2000000001"},
        {"admob_2 interstitial", main.getAdmobInterstitialID("admob_2", 2),
         "ca-app-pub-1234567890123456/2000000002"},
        {"admob_3 interstitial", main.getAdmobInterstitialID("admob_3", 1), std::nullopt},
        {"mopub as an interstitial name", main.getAdmobInterstitialID("mopub", 1), std::nullopt},
        {"admob banner", main.getAdmobBannnerId("admob"), "ca-app-pub-1234567890123456/1000000001"},
        {"admob_2 banner", main.getAdmobBannnerId("admob_2"), "ca-app-pub-1234567890123456/1000000002"},
        {"admob_3 banner", main.getAdmobBannnerId("admob_3"), std::nullopt},
        {"facebook interstitial", main.getFacebookInterstitialId(2), "123456789012345_000000000000002"},
        {"facebook banner", main.getFacebookBannnerId(), "123456789012345_000000000000001"},
        {"mopub interstitial", main.getMopubInterstitialId(1),
         tablet ? "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0004" : "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0003"},
        {"mopub banner", main.getMopubBannnerId(),
         tablet ? "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0002" : "aaaaaaaaaaaaaaaaaaaaaaaaaaaa0001"},
        {"amazon key", main.getAmazonInterstitialId(), "2222222222222222222222222222a11e"},
    };
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.name);
        EXPECT_EQ(unit.answer, unit.expected);
    }
    EXPECT_EQ(main.getBannerSize(), tablet ? 6 : 2);
    EXPECT_EQ(main.getCustomDimensionIndexInterstitialSource(), 1);
    EXPECT_EQ(main.getBannerView(), main.pubViewController()->view());
    EXPECT_EQ(main.getBannerViewController().get(), &main);
    // An interstitial is presented from the window's root. On the phone that is the controller
    // holding the menu and the main content, not the main content itself.
    EXPECT_EQ(main.getInterstitialRootViewController(), ui::Application::keyWindow()->rootViewController());
    // The host is read from the deployment settings instead of being written out, so the
    // expectation follows whichever one is configured.
    EXPECT_EQ(main.getAdSettingsUrl(),
              platform::DeploymentSettings::value("web_service", "api_host").get<std::string>() +
                  "/api/v1/kestar/adsettings/?app_codename=zirizorevu&format=json");
    // Every optional operation is the host's.
    for (const char* selector :
         {"makeAdSettingRequest:", "getAdSettingsUrl", "getBannerSize", "getAdmobBannnerId:",
          "gaSendEvent:action:label:value:customDimensionIndex:customDimensionValue:"}) {
        // The ads layer can ask by selector name before it uses an optional operation, so a name
        // missing here would make the host look as if it lacked it.
        EXPECT_TRUE(main.respondsToSelector(selector)) << selector;
    }
}

TEST_F(AdsHostTest, APhoneGetsThePhoneUnitsAndSizeCodeTwo) {
    // The pointer returned by launch() lives until the whole expression ends, so the reference
    // stays valid during the checks.
    expectAnswersOfTheIdiom(*launch(), false);
}

TEST_F(AdsHostOnATabletTest, ATabletGetsTheTabletUnitsAndSizeCodeSix) {
    expectAnswersOfTheIdiom(*launch(), true);
}

TEST_F(AdsHostTest, AnInterstitialAppearsAndDisappearsOnceAndTheReportsReachTheAnalytics) {
    const auto main = launch();
    int disappeared = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        "K_INTERSTITIAL_DID_DISAPPEAR_NOTIFICATION", [&](const platform::Notification&) { ++disappeared; });

    // The main page's sixth view: the menu button's tip shows.
    platform::SettingsStore::standard().setObject(ZKITutorialManager::kNumViewsForPageKey,
                                                  {{"ZKITutorialPageMain", 5}});
    // The stored count of 5 replaces whatever the launch counted, so this view is the sixth and
    // the tip does not depend on the start.
    tips_.instance().pageDidAppear(ZKITutorialManager::kPageMain, main);
    // Without a tip on show, the later check that it has gone would pass without proving anything.
    ASSERT_TRUE(tips_.instance().isShowing());
    // Lets the fade-in finish, so the balloon is fully visible before the interstitial takes it
    // away.
    harness().advance(BTBalloon::kFadeDuration);
    main->interstitialWillAppear();
    EXPECT_TRUE(main->isShowingInterstitial());
    // Any tip goes at once.
    EXPECT_FALSE(tips_.instance().isShowing());
    const auto balloon = BTBalloon::sharedInstance();
    EXPECT_EQ(balloon->alpha(), 0);
    // A duration of 0 tells this hide from the usual one, which fades over the balloon's own
    // duration.
    EXPECT_EQ(balloon->runningAnimation()->transition.duration, 0);
    // The notification belongs to the disappearance, so the count is still 0 after the appearance
    // and 1 after the next call.
    EXPECT_EQ(disappeared, 0);
    main->interstitialWillDisappear();
    EXPECT_EQ(disappeared, 1);

    // The tracker is made first and the log cleared afterwards, so that the hits read below come
    // from the three reports alone.
    sdks().analytics->trackerWithTrackingId("UA-00000000-9");
    callLog().clear();
    main->gaSendEvent("ADS_SERVICES", "USER_DID_INTERACTION", "", 1);
    // The first 1 is the event's value and the second the index of the custom dimension, which is
    // why "ZAPPING" is looked for under "&cd1".
    main->gaSendEventWithCustomDimension("VIEW_ADS", "INTERSTITIAL", "Admob_2", 1, 1, "ZAPPING");
    main->fbSendEvent("Ads", {{"King", "Interstitial"}, {"Params", "Success"}});
    using app::test::event;
    EXPECT_EQ(app::test::sentHits(callLog()),
              (std::vector{event("ADS_SERVICES", "USER_DID_INTERACTION", "", "1"),
                           event("VIEW_ADS", "INTERSTITIAL", "Admob_2", "1")}));
    // Position 1 is the second hit, the one sent with a dimension; a hit without the field would
    // read as empty and fail the comparison.
    EXPECT_EQ(app::test::sentHitFields(callLog()).at(1).value("&cd1", ""), "ZAPPING");
    std::vector<json> appEvents;
    for (const auto& call : callLog().calls()) {
        if (call.sdk == "app_analytics") appEvents.push_back({call.name, call.arguments});
    }
    // The third report goes to the other analytics SDK, so it is missing from the two hits above
    // and is counted here by its SDK name.
    EXPECT_EQ(appEvents.size(), 1u);
}

// The position is read twice, before a fix and after one is delivered, to show that the zeros are
// a starting value and that the host then follows the fix.
TEST_F(AdsHostTest, TheHostsPositionIsTheLastFixAndZeroBeforeIt) {
    const auto main = launch();
    EXPECT_EQ(main->getLatitude(), 0);
    EXPECT_EQ(main->getLongitude(), 0);
    EXPECT_EQ(main->getHorizontalAccuracy(), 0);
    // The appearance asked for the position.
    ASSERT_TRUE(locationProviders().deliver({{48.85, 2.35, 10}}));
    harness().settle();
    // The expected values are floats because the host answers in floats: 48.85 as a double is not
    // equal to the same number rounded to a float.
    EXPECT_EQ(main->getLatitude(), 48.85f);
    EXPECT_EQ(main->getLongitude(), 2.35f);
    EXPECT_EQ(main->getHorizontalAccuracy(), 10.f);
}

}  // namespace
