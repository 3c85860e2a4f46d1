// The interstitial rules and waterfall over the ad networks' stand-ins, on the virtual clock: what
// the host hears (analytics and Facebook events, one line each) for the pre-roll, the grace period
// after the first opening, the spacing after a dismissal, the zapping count, the timer, a round in
// which every network fails, loading in the background, pauses by pop-ups and the timer interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdServices.h"
#include "ads/InterstitialWrapper.h"
#include "ads/Session.h"
#include "platform/Log.h"
#include "platform/sdk/Sdks.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/test/Harness.h"

namespace {

using namespace std::chrono_literals;
using sdk::AdAnswer;

// The application's side: a unit for every network, a screen to show from, and every report written
// down as "CATEGORY / ACTION / LABEL", "CATEGORY / ACTION / LABEL [INDEX=VALUE]" or "fb NAME PARAMETERS".
class InterstitialHost final : public AdServicesDelegate {
public:
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    int customDimension = 0;
    std::vector<std::string> lines;

    float getLongitude() override { return 0; }
    float getLatitude() override { return 0; }
    float getHorizontalAccuracy() override { return 0; }
    std::shared_ptr<ui::ViewController> getInterstitialRootViewController() override { return root; }
    std::optional<std::string> getAdmobInterstitialID(const std::string& network, int) override {
        return "unit-" + network;
    }
    std::optional<std::string> getFacebookInterstitialId(int) override { return "fb-placement"; }
    std::optional<std::string> getMopubInterstitialId(int) override { return "mopub-unit"; }
    std::optional<std::string> getAmazonInterstitialId() override { return "amazon-key"; }
    void interstitialWillAppear() override { lines.push_back("appear"); }
    void interstitialWillDisappear() override { lines.push_back("disappear"); }
    int getCustomDimensionIndexInterstitialSource() override { return customDimension; }
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                     long value) override {
        lines.push_back(category + " / " + action + " / " + label +
                        (value == 1 ? "" : " value " + std::to_string(value)));
    }
    void gaSendEventWithCustomDimension(const std::string& category, const std::string& action,
                                        const std::string& label, long, int index,
                                        const std::string& dimension) override {
        lines.push_back(category + " / " + action + " / " + label + " [" + std::to_string(index) + "=" +
                        dimension + "]");
    }
    void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) override {
        lines.push_back("fb " + eventName + " " + parameters.dump());
    }
    bool respondsToSelector(std::string_view) const override { return true; }

    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

constexpr const char* kShownByTimer[] = {
    "appear",
    "VIEW_ADS / INTERSTITIAL / Admob",
    "fb Ads_Interstitial {}",
    R"(fb Ads {"King":"Interstitial","Params":"Success","Source":"Admob"})",
    "ADS_SERVICES / INTERSTITIAL_SHOW_BY / TIMER",
};

class InterstitialWrapperTest : public ::testing::Test {
protected:
    InterstitialWrapperTest() {
        application->setURLOpener([](const std::string&) { return true; });
        ui::Application::start(application, std::make_shared<ui::AppDelegate>());
        // Opened for the first time an hour ago: past the grace period.
        Session::setFirstTimeOpenApp(harness.clock().wallNow() - 1h);
        ads.script("", {AdAnswer::Fill});
        platform::setLogSinkForTesting([this](const std::string& line) { logLines.push_back(line); });
    }
    ~InterstitialWrapperTest() override { platform::setLogSinkForTesting(nullptr); }

    std::shared_ptr<InterstitialWrapper> make(std::vector<std::string> priority = {"admob"},
                                              int deltaZapping = 3, int deltaTimer = 0) {
        auto made =
            InterstitialWrapper::initWithPritority(std::move(priority), deltaZapping, deltaTimer, host, log);
        harness.settle();
        made->start();
        return made;
    }
    // One counted action and what the host heard of it.
    std::vector<std::string> act() {
        wrapper->show();
        harness.settle();
        return host->take();
    }
    // The person closes the interstitial on screen.
    std::vector<std::string> close() {
        harness.tap("sdk.interstitial.close");
        harness.settle();
        return host->take();
    }
    // Shows the pre-roll and closes it, so that the rules that follow apply.
    void passPreRoll() {
        act();
        close();
    }
    int loads() const {
        int count = 0;
        for (const auto& call : log->calls()) count += call.name == "interstitial.load";
        return count;
    }

    ui::test::Harness harness;
    platform::ScopedSettingsForTesting settings;
    std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>();
    std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    std::shared_ptr<sdk::Sdks> sdks = sdk::Sdks::recording(log);
    sdk::Sdks::ScopedSharedForTesting useSdks{sdks};
    sdk::RecordingAdNetworks& ads = dynamic_cast<sdk::RecordingAdNetworks&>(*sdks->ads);
    std::shared_ptr<InterstitialHost> host = std::make_shared<InterstitialHost>();
    std::vector<std::string> logLines;
    std::shared_ptr<InterstitialWrapper> wrapper;
};

std::vector<std::string> join(std::initializer_list<std::string> head, const char* const (&tail)[5]) {
    std::vector<std::string> lines(head);
    lines.insert(lines.end(), std::begin(tail), std::end(tail));
    return lines;
}

TEST_F(InterstitialWrapperTest, TheFirstCountedActionShowsThePreRollOnceEvenRightAfterAnother) {
    wrapper = make();
    EXPECT_EQ(act(), join({"ADS_SERVICES / USER_DID_INTERACTION / ",
                           "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / PRE_ROLL"},
                          kShownByTimer));
    EXPECT_EQ(wrapper->state(), InterstitialWrapper::kStateShowing);
    EXPECT_EQ(close(), std::vector<std::string>{"disappear"});
    EXPECT_EQ(wrapper->state(), InterstitialWrapper::kStateNormal);
    EXPECT_FALSE(wrapper->showPreRollInterstitial());
    // The dismissed object loads its next ad at once, from the first network.
    EXPECT_EQ(wrapper->interstitialTimer()->state(), InterstitialObject::kStateReady);
    EXPECT_EQ(wrapper->interstitialTimer()->index(), 0u);

    // No second pre-roll: the next action meets the spacing rule.
    EXPECT_EQ(act(), (std::vector<std::string>{
                         "ADS_SERVICES / USER_DID_INTERACTION / ",
                         "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL_BUT / LESS_2_MIN_LAST_INTERSTITIAL"}));
}

TEST_F(InterstitialWrapperTest, TheFirstTenMinutesRefuseAndTheNextActionShowsTheReloadedAdOnceAllowed) {
    Session::setFirstTimeOpenApp(harness.clock().wallNow());
    wrapper = make();
    harness.advance(599);
    EXPECT_EQ(act(),
              (std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / ",
                                        "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / PRE_ROLL",
                                        "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL_BUT / LESS_10_MIN_USING"}));
    EXPECT_EQ(wrapper->interstitialTimer()->state(), InterstitialObject::kStateWaiting);

    harness.advance(1);
    const int loadsBefore = loads();
    EXPECT_EQ(
        act(),
        join({"ADS_SERVICES / USER_DID_INTERACTION / ", "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / PRE_ROLL",
              "NO_AD_SERVED / SHOULD_SHOW_INTERSTITIAL_BUT / LOAD_WHEAN_POSSIVEL",
              "NO_AD_SERVED / INTERSTITIAL / ", R"(fb Ads {"King":"Interstitial","Params":"All Failed"})",
              "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / SHOW_WHEN_POSSIBLE"},
             kShownByTimer));
    EXPECT_EQ(loads(), loadsBefore + 1) << "the waiting object loads its network again";
}

TEST_F(InterstitialWrapperTest, SpacingHoldsBackAnActionJustUnderTwoMinutesAndClearsItself) {
    wrapper = make({"admob"}, 1);
    passPreRoll();
    // 119 s after the dismissal the action is held back and the stored time cleared, so that one
    // second later the zapping rule applies; at 120 s it applies at once.
    harness.advance(119);
    EXPECT_EQ(act(), (std::vector<std::string>{
                         "ADS_SERVICES / USER_DID_INTERACTION / ",
                         "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL_BUT / LESS_2_MIN_LAST_INTERSTITIAL"}));
    EXPECT_EQ(wrapper->lastInterstitialTimestamp(), 0);
    harness.advance(1);
    auto heard = act();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[1], "appear");
    EXPECT_EQ(heard.back(), "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / ZAPPING");
    close();

    harness.advance(120);
    heard = act();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[1], "appear");
}

TEST_F(InterstitialWrapperTest, TheZappingObjectIsAskedFromTheCountOnUntilOneShows) {
    host->customDimension = 1;
    wrapper = make({"amazon", "admob_2"}, 3);
    passPreRoll();
    harness.advance(200);
    // The pre-roll's dismissal reset the count: the third action after it asks the zapping object.
    EXPECT_EQ(act(), std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / "});
    ads.script("", {AdAnswer::NoFill});
    wrapper->interstitialZapping()->restart();
    harness.settle();
    EXPECT_EQ(act(), std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / "});
    // Nothing loaded ("amazon" has no adapter, AdMob did not fill): an ad not served, to show when ready.
    EXPECT_EQ(act(), (std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / ",
                                               "NO_AD_SERVED / SHOULD_SHOW_INTERSTITIAL_BUT / NOT_READY",
                                               "NO_AD_SERVED / INTERSTITIAL / ",
                                               R"(fb Ads {"King":"Interstitial","Params":"All Failed"})"}));
    ads.script("", {AdAnswer::Fill});
    harness.advance(InterstitialObject::kRetryDelaySeconds);
    // The round after the failed one loads, but an ad of such a round waits for the next action.
    EXPECT_EQ(host->take(), std::vector<std::string>{});
    EXPECT_EQ(
        act(),
        (std::vector<std::string>{
            "ADS_SERVICES / USER_DID_INTERACTION / ", "appear",
            "VIEW_ADS / INTERSTITIAL / Admob_2 [1=ZAPPING]", "fb Ads_Interstitial {}",
            R"(fb Ads {"King":"Interstitial","Params":"Success","Show_by":"Zapping","Source":"Admob_2"})",
            "ADS_SERVICES / INTERSTITIAL_SHOW_BY / ZAPPING",
            "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / ZAPPING"}));
    EXPECT_EQ(wrapper->interatitonsCount(), 0);
}

TEST_F(InterstitialWrapperTest, TheTimerObjectIsAskedOnlyOnceTheIntervalHasPassedSinceTheStart) {
    wrapper = make({"admob"}, 0, 120);
    passPreRoll();
    // The pre-roll came from the timer object: its dismissal restarted the timer's clock.
    harness.advance(120);
    EXPECT_EQ(act(), std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / "});
    harness.advance(1);
    auto heard = act();
    EXPECT_EQ(heard.back(), "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / TIMER");
    EXPECT_EQ(heard[1], "appear");
}

TEST_F(InterstitialWrapperTest, ARoundOfFailedNetworksStartsAgainEveryTenSeconds) {
    ads.script("", {AdAnswer::NoFill});
    wrapper = make({"amazon", "admob", "facebook"}, 3);
    // Both objects: AdMob and Audience Network tried ("amazon" fails without a load).
    EXPECT_EQ(loads(), 4);
    EXPECT_TRUE(wrapper->interstitialTimer()->allNetworkFailed());
    harness.advance(9.9);
    EXPECT_EQ(loads(), 4);
    harness.advance(0.1);
    EXPECT_EQ(loads(), 8);
    harness.advance(10);
    EXPECT_EQ(loads(), 12);

    // Stopping drops both objects and their retries.
    wrapper->stop();
    harness.advance(30);
    EXPECT_EQ(loads(), 12);
    EXPECT_TRUE(wrapper->isStopped());
    EXPECT_EQ(wrapper->deltaTimer(), 0);
    EXPECT_EQ(wrapper->deltaZapping(), 0);
}

TEST_F(InterstitialWrapperTest, LoadingInTheBackgroundWaitsForTheNextActivationAndNothingShowsThere) {
    application->enterBackground();
    wrapper = make();
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(wrapper->interstitialTimer()->state(), InterstitialObject::kStateWaiting);
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(wrapper->interstitialTimer()->state(), InterstitialObject::kStateReady);

    application->enterBackground();
    EXPECT_EQ(act(), (std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / ",
                                               "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / PRE_ROLL",
                                               "NO_AD_SERVED / SHOULD_SHOW_INTERSTITIAL_BUT / BACKGROUND"}));
    // The ad stays loaded for the return.
    EXPECT_EQ(wrapper->interstitialTimer()->state(), InterstitialObject::kStateReady);
}

TEST_F(InterstitialWrapperTest, APausedWrapperRefusesAndAResumeDuringAnInterstitialShowsNoSecond) {
    wrapper = make({"admob"}, 1);
    wrapper->pause();
    EXPECT_EQ(act(), (std::vector<std::string>{"ADS_SERVICES / USER_DID_INTERACTION / ",
                                               "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL / PRE_ROLL",
                                               "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL_BUT / PAUSED"}));
    wrapper->resume();
    act();
    EXPECT_EQ(wrapper->state(), InterstitialWrapper::kStateShowing);

    // A pop-up opens and closes over the interstitial; the zapping object, ready, is refused.
    wrapper->pause();
    wrapper->resume();
    EXPECT_EQ(wrapper->state(), InterstitialWrapper::kStateShowing);
    wrapper->setDeltaZapping(1);
    const auto heard = act();
    EXPECT_EQ(heard.back(), "ADS_SERVICES / SHOULD_SHOW_INTERSTITIAL_BUT / SHOWING");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "appear"), 0);
}

TEST_F(InterstitialWrapperTest, TheTimerIntervalIsKeptWithinTwoAndFiveMinutesAndAChangeIsStored) {
    AdServices::setInterstitialDeltaTimer(600);
    wrapper = make({"admob"}, 3, 600);
    // At creation the host is not known yet: stored, not reported.
    EXPECT_EQ(wrapper->deltaTimer(), 300);
    EXPECT_EQ(AdServices::interstitialDeltaTimer(), 300);
    EXPECT_EQ(host->take(), std::vector<std::string>{});

    struct Case {
        int asked;
        int kept;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {298, 298, {"ADS_SERVICES / INTERSTITIAL_DELTA_TIMER / 298"}},
        {298, 298, {}},
        {5000, 300, {"ADS_SERVICES / INTERSTITIAL_DELTA_TIMER / 300"}},
        {30, 120, {"ADS_SERVICES / INTERSTITIAL_DELTA_TIMER / 120"}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        wrapper->setDeltaTimer(c.asked);
        EXPECT_EQ(wrapper->deltaTimer(), c.kept);
        EXPECT_EQ(host->take(), c.heard);
    }
    // Turning the rule off leaves the stored interval as it was.
    EXPECT_EQ(AdServices::interstitialDeltaTimer(), 120);
}

TEST_F(InterstitialWrapperTest, NetworkNamesBecomeSourceNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"admob", "Admob"}, {"admob_2", "Admob_2"}, {"facebook", "Facebook"}, {"mopub", "Mopub"}, {"", ""}};
    for (const auto& [network, source] : cases) EXPECT_EQ(interstitialSourceName(network), source);
}

}  // namespace
