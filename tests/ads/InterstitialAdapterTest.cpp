// The interstitial adapters over the ad networks' stand-ins: each network's state sequence for a
// fill, a no fill, an ad that expires, a show without a presenting screen, a failed show and a user
// who closes the ad; the AdMob custom events that carry Amazon's results; the units, the muted start
// and the position the networks get; the adapters the network names lead to.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdmobInterstitialAdapter.h"
#include "ads/AmazonAdapterAdmobBanner.h"
#include "ads/AmazonAdapterAdmobInterstitial.h"
#include "ads/AmazonInterstitialAdapter.h"
#include "ads/FacebookInterstitialAdapter.h"
#include "ads/InterstitialAdapter.h"
#include "ads/MopubInterstitialAdapter.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/test/Harness.h"

namespace {

using nlohmann::json;
using sdk::AdAnswer;

// A host that answers AdMob units for "admob" and "admob_2" only, as the application's does.
class Host final : public AdServicesDelegate {
public:
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    float latitude = 0, longitude = 0, accuracy = 0;
    std::optional<std::string> facebookPlacement = "fb-placement";
    std::vector<int> typesAsked;

    float getLongitude() override { return longitude; }
    float getLatitude() override { return latitude; }
    float getHorizontalAccuracy() override { return accuracy; }
    std::shared_ptr<ui::ViewController> getInterstitialRootViewController() override { return root; }
    std::optional<std::string> getAdmobInterstitialID(const std::string& network, int type) override {
        typesAsked.push_back(type);
        if (network == "admob" || network == "admob_2") return "unit-" + network;
        return std::nullopt;
    }
    std::optional<std::string> getFacebookInterstitialId(int type) override {
        typesAsked.push_back(type);
        return facebookPlacement;
    }
    std::optional<std::string> getMopubInterstitialId(int type) override {
        typesAsked.push_back(type);
        return "mopub-unit";
    }
    std::optional<std::string> getAmazonInterstitialId() override { return "amazon-key"; }
    void interstitialWillAppear() override {}
    void interstitialWillDisappear() override {}
};

// The interstitial object's part: loads the adapter when it is created, as the object does, and
// writes down each state the adapter enters ("1" when the load leaves it loading).
class Trace final : public InterstitialAdapterDelegate {
public:
    std::weak_ptr<InterstitialAdapter> adapter;
    std::string text;

    void onInitialize() override {
        add("0");
        const auto loading = adapter.lock();
        loading->load();
        if (loading->state() == InterstitialAdapter::kStateLoading) add("1");
    }
    void onReadyToShow() override { add("3"); }
    void onShow() override { add("4"); }
    void onError() override { add("2"); }
    void onDismiss() override { add("5"); }
    bool respondsToSelector(std::string_view) const override { return true; }

    void add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
};

class InterstitialAdapterTest : public ::testing::Test {
protected:
    InterstitialAdapterTest() { AmazonAdapterAdmobInterstitial::registerClasses(); }

    // The adapter of `network`; "amazon" gives the Amazon adapter, which no name leads to.
    std::shared_ptr<InterstitialAdapter> make(const std::string& network, int type = 1) {
        if (network == "amazon")
            return std::make_shared<AmazonInterstitialAdapter>(network, trace, host, type);
        return InterstitialAdapter::adapterForNetwork(network, trace, host, type);
    }
    // Makes the adapter, sets state 0 and lets the network answer.
    std::shared_ptr<InterstitialAdapter> start(const std::string& network, int type = 1) {
        auto adapter = make(network, type);
        trace->adapter = adapter;
        adapter->setState(InterstitialAdapter::kStateCreated);
        harness.settle();
        return adapter;
    }
    // The trace around a show: "show(" and what happens within it, then its answer.
    void show(InterstitialAdapter& adapter) {
        trace->add("show(");
        const bool shown = adapter.show();
        trace->add(shown ? ")YES" : ")NO");
        harness.settle();
    }
    std::vector<sdk::Call> calls(const std::string& name) const {
        std::vector<sdk::Call> found;
        for (const auto& call : log->calls())
            if (call.name == name) found.push_back(call);
        return found;
    }

    ui::test::Harness harness;
    std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    std::shared_ptr<sdk::Sdks> sdks = sdk::Sdks::recording(log);
    sdk::Sdks::ScopedSharedForTesting useSdks{sdks};
    sdk::RecordingAdNetworks& ads = dynamic_cast<sdk::RecordingAdNetworks&>(*sdks->ads);
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
};

// AdMob's unit served by Amazon through the custom event.
constexpr const char* kAdmobThroughAmazon = "admob through amazon";

TEST_F(InterstitialAdapterTest, EachNetworkGoesThroughTheStatesOfItsAnswer) {
    // AdMob and Audience Network show at once; MoPub and Amazon wait for the SDK to report the ad on
    // screen; only MoPub reports an expired ad before the show.
    struct Case {
        const char* name;
        AdAnswer answer;
        bool screen;
        const char* atOnce;
        const char* mopub;
        const char* amazon;
    };
    const Case cases[] = {
        {"fill", AdAnswer::Fill, true, "0 1 3 show( 4 )YES 5", "0 1 3 show( )YES 4 5",
         "0 1 3 show( )YES 4 5"},
        {"no fill", AdAnswer::NoFill, true, "0 1 2 show( )NO", "0 1 2 show( )NO", "0 1 2 show( )NO"},
        {"expire", AdAnswer::Expire, true, "0 1 3 show( 2 )NO", "0 1 3 2 show( )NO", "0 1 3 show( 2 )NO"},
        {"no screen", AdAnswer::Fill, false, "0 1 3 show( 2 )NO", "0 1 3 show( 2 )NO", "0 1 3 show( 2 )NO"},
        {"fail at show", AdAnswer::FailAtShow, true, "0 1 3 show( 2 )NO", "0 1 3 show( 2 )NO",
         "0 1 3 show( 2 )NO"},
        {"user dismisses", AdAnswer::UserDismiss, true, "0 1 3 show( 4 )YES 5", "0 1 3 show( )YES 4 5",
         "0 1 3 show( )YES 4 5"},
    };
    for (const auto& c : cases) {
        for (const std::string network :
             {"admob", "admob_2", "facebook", "mopub", "amazon", kAdmobThroughAmazon}) {
            SCOPED_TRACE(std::string(c.name) + ", " + network);
            log->clear();
            trace->text.clear();
            host->root = c.screen ? std::make_shared<ui::ViewController>() : nullptr;
            ads = sdk::RecordingAdNetworks(log);
            const bool throughAmazon = network == kAdmobThroughAmazon;
            if (throughAmazon) {
                ads.script("admob",
                           {.customEvent = "AmazonAdapterAdmobInterstitial", .customEventParameter = "k"});
                ads.script("amazon", {c.answer});
            } else {
                ads.script(network, {c.answer});
            }
            auto adapter = start(throughAmazon ? "admob" : network);
            show(*adapter);
            // The person closes what shows.
            if (c.answer == AdAnswer::Fill && adapter->state() == InterstitialAdapter::kStateShowing)
                harness.tap("sdk.interstitial.close");
            const char* expected = network == "mopub" ? c.mopub : network == "amazon" ? c.amazon : c.atOnce;
            EXPECT_EQ(trace->text, expected);
            // Without a screen the network is not asked to show anything.
            if (!c.screen) {
                EXPECT_TRUE(calls("interstitial.present").empty());
            }
            adapter->destroy();
        }
    }
}

TEST_F(InterstitialAdapterTest, ACustomEventsFailureReachesAdmobWithAmazonsDomainAndCode) {
    ads.script("admob",
               {.customEvent = "AmazonAdapterAdmobInterstitial", .customEventParameter = "amazon-key-0042"});
    ads.script("amazon", {AdAnswer::NoFill});
    start("admob");
    EXPECT_EQ(trace->text, "0 1 2");
    const auto amazonError = sdk::RecordingAdNetworks::noFillError("amazon");
    const auto failures = calls("interstitial.failed");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].arguments["network"], "amazon");
    // AdMob hears Amazon's description as the domain, and Amazon's code.
    EXPECT_EQ(failures[1].arguments["network"], "admob");
    EXPECT_EQ(failures[1].arguments["domain"], amazonError.localizedDescription());
    EXPECT_EQ(failures[1].arguments["code"], amazonError.code);
    // The mediation's parameter is the Amazon key the custom event registers; Amazon may use the
    // position itself.
    const auto registered = calls("registerAmazonAppKey");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].arguments["ends_with"], "0042");
    EXPECT_EQ(calls("interstitial.load")[1].arguments["request"], (json{{"use_geolocation", true}}));
}

TEST_F(InterstitialAdapterTest, TheAmazonBannerCustomEventCarriesAmazonsViewOrError) {
    ads.script("admob",
               {.customEvent = "AmazonAdapterAdmobBanner", .customEventParameter = "amazon-key-0042"});
    ads.script("amazon", {AdAnswer::Fill});
    auto banner = ads.makeBanner("admob", "banner-unit", {320, 50});
    std::optional<platform::Error> failure;
    banner->onFailed = [&](const platform::Error& error) { failure = error; };
    banner->load({});
    harness.settle();
    ASSERT_TRUE(banner->view());
    EXPECT_EQ(banner->view()->testId(), "sdk.banner.amazon");
    EXPECT_EQ(banner->view()->frame().size, (ui::Size{320, 50}));
    EXPECT_EQ(calls("banner.load")[1].arguments["request"], (json{{"use_geolocation", true}}));

    ads.script("amazon", {AdAnswer::NoFill});
    auto empty = ads.makeBanner("admob", "banner-unit", {728, 90});
    empty->onFailed = [&](const platform::Error& error) { failure = error; };
    empty->load({});
    harness.settle();
    const auto amazonError = sdk::RecordingAdNetworks::noFillError("amazon");
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (platform::Error{amazonError.localizedDescription(), amazonError.code}));

    // Full-screen views of the banner are presented from the application window's root screen.
    AmazonAdapterAdmobBanner event;
    EXPECT_FALSE(event.viewControllerForPresentingModalView());
    auto delegate = std::make_shared<ui::AppDelegate>();
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    delegate->setWindow(window);
    ui::Application::start(std::make_shared<ui::Application>(), delegate);
    EXPECT_EQ(event.viewControllerForPresentingModalView(), root);
}

TEST_F(InterstitialAdapterTest, AdmobStartsMutedAndEachNetworkGetsThePositionItTakes) {
    struct Case {
        const char* network;
        json knownRequest;
    };
    const Case cases[] = {
        {"admob", {{"latitude", 41.25}, {"longitude", 2.5}, {"accuracy", 65.0}}},
        {"mopub", {{"latitude", 41.25}, {"longitude", 2.5}}},
        {"facebook", json::object()},
        {"amazon", {{"use_geolocation", true}}},
    };
    for (const auto& c : cases) {
        for (const bool known : {false, true}) {
            SCOPED_TRACE(std::string(c.network) + (known ? ", known position" : ", unknown position"));
            log->clear();
            host->latitude = known ? 41.25f : 0;
            host->longitude = known ? 2.5f : 0;
            host->accuracy = 65;
            auto adapter = start(c.network);
            const auto loads = calls("interstitial.load");
            ASSERT_EQ(loads.size(), 1u);
            const json unknownRequest = std::string(c.network) == "amazon" ? c.knownRequest : json::object();
            EXPECT_EQ(loads[0].arguments["request"], known ? c.knownRequest : unknownRequest);
            adapter->destroy();
        }
    }
    // A latitude alone is a known position.
    log->clear();
    host->longitude = 0;
    start("mopub");
    EXPECT_EQ(calls("interstitial.load")[0].arguments["request"],
              (json{{"latitude", 41.25}, {"longitude", 0.0}}));

    // AdMob mutes the application's ads before it loads and again as the ad is about to show.
    log->clear();
    ads.script("admob", {AdAnswer::Fill});
    auto admob = start("admob");
    admob->show();
    std::vector<std::string> order;
    for (const auto& call : log->calls()) order.push_back(call.name);
    EXPECT_EQ(order, (std::vector<std::string>{"setApplicationMuted", "makeInterstitial", "interstitial.load",
                                               "interstitial.loaded", "interstitial.present",
                                               "setApplicationMuted"}));
    EXPECT_EQ(calls("setApplicationMuted")[1].arguments, (json{{"muted", true}, {"volume", 0.0}}));
}

TEST_F(InterstitialAdapterTest, AMissingUnitFailsAtOnceWithoutTheNetwork) {
    // The host knows no AdMob unit for "admob_3"; an empty placement is none.
    host->facebookPlacement = "";
    for (const std::string network : {"admob_3", "facebook"}) {
        SCOPED_TRACE(network);
        log->clear();
        trace->text.clear();
        auto adapter = make(network);
        trace->adapter = adapter;
        adapter->setState(InterstitialAdapter::kStateCreated);
        EXPECT_EQ(trace->text, "0 2");
        EXPECT_TRUE(calls("makeInterstitial").empty());
    }
    // The units asked for carry the object's type.
    host->typesAsked.clear();
    start("admob", 2);
    start("mopub", 0);
    EXPECT_EQ(host->typesAsked, (std::vector<int>{2, 0}));
    EXPECT_EQ(calls("makeInterstitial").back().arguments["unit_id"], "mopub-unit");
}

TEST_F(InterstitialAdapterTest, AShowWhileLoadingOrAfterDestroyTouchesNothing) {
    ads.script("", {AdAnswer::Fill, 5});
    auto adapter = start("facebook");
    EXPECT_EQ(trace->text, "0 1");
    EXPECT_FALSE(adapter->show());
    EXPECT_TRUE(calls("interstitial.present").empty());
    // Destroyed, it hears nothing more from the network.
    adapter->destroy();
    harness.advance(6);
    EXPECT_EQ(trace->text, "0 1");
    EXPECT_TRUE(calls("interstitial.loaded").empty());
}

TEST_F(InterstitialAdapterTest, NetworkNamesLeadToTheirAdapters) {
    auto kind = [&](const std::string& name) -> std::string {
        const auto adapter = InterstitialAdapter::adapterForNetwork(name, trace, host, 0);
        if (!adapter) return "none";
        EXPECT_EQ(adapter->networkName(), name);
        if (std::dynamic_pointer_cast<AdmobInterstitialAdapter>(adapter)) return "admob";
        if (std::dynamic_pointer_cast<MopubInterstitialAdapter>(adapter)) return "mopub";
        if (std::dynamic_pointer_cast<FacebookInterstitialAdapter>(adapter)) return "facebook";
        return "other";
    };
    const std::pair<const char*, const char*> names[] = {
        {"admob", "admob"},       {"admob_2", "admob"}, {"admob_3", "admob"}, {"mopub", "mopub"},
        {"facebook", "facebook"}, {"amazon", "none"},   {"inmobi", "none"},   {"", "none"},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(kind(name), expected) << name;
}

}  // namespace
