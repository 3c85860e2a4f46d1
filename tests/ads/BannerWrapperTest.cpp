// The banner strip over the ad networks' stand-ins, on the virtual clock: the size codes, the order
// of the networks tried, the house ad while none fills, the no-fill report once per run of failed
// rounds, the restarts every 300 s and at activations, and the house ads' rotation, taps and lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdServices.h"
#include "ads/AdServicesManager.h"
#include "ads/BannerWrapper.h"
#include "ads/HouseAdsView.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Window.h"

namespace {

using nlohmann::json;
using sdk::AdAnswer;

// The manager's side: units for every network, a 375 x 50 strip, and each report written down as
// "CATEGORY / ACTION / LABEL" or "fb PARAMETERS".
class BannerHost final : public BannerObjectDelegate {
public:
    // The width of 375 lies between the phone banner's 320 and the pad banner's 728, so a banner
    // that takes the strip's width can be told from one of fixed size.
    std::shared_ptr<ui::View> strip = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 50});
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    int sizeCode = 2;
    std::vector<std::string> lines;

    // The network's name goes into the unit, so "admob" and "admob_2" get different ones.
    std::optional<std::string> getAdmobId(const std::string& network) override { return "unit-" + network; }
    std::optional<std::string> getMopubId() override { return "mopub-unit"; }
    std::optional<std::string> getFacebookId() override { return "fb-placement"; }
    std::shared_ptr<ui::View> getBannerView() override { return strip; }
    std::shared_ptr<ui::ViewController> getViewController() override { return controller; }
    int getBannerSize() override { return sizeCode; }
    // The number is dropped. With an empty label the line still ends in "/ ", and the count of
    // NO_AD_SERVED lines depends on that trailing space.
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                     long) override {
        lines.push_back(category + " / " + action + " / " + label);
    }
    // The event's name is dropped. The JSON library writes an object's keys in alphabetical order,
    // so the expected texts list Action, King, Source whatever order the code set them in.
    void fbSendEvent(const std::string&, const json& parameters) override {
        lines.push_back("fb " + parameters.dump());
    }
    // A yes to every selector means that a caller which asks before it reports goes on to report,
    // and the line is recorded.
    bool respondsToSelector(std::string_view) const override { return true; }

    // Taking also empties the list, so each check sees only what was reported since the last one.
    // A check that calls it twice gets nothing the second time.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    // What the strip shows: "house", a network's test id, or "" when empty.
    std::string showing() const {
        if (strip->subviews().empty()) return "";
        // The last subview is the one in front, so this names what a user would see even if an
        // older banner were still underneath.
        const auto& shown = strip->subviews().back();
        return shown->testId() == "houseAds" ? "house" : shown->testId();
    }
};

// Runs the wrapper against scripted networks and a recording host. A test stores the network order
// and the house ads and scripts the answers first, then calls start and moves the harness clock.
class BannerTest : public ::testing::Test {
protected:
    BannerTest() {
        // Addresses go to a dry-run opener, which checks the scheme and notes what it would open.
        // The member is looked up at each call, after it has been built.
        application->setURLOpener([this](const std::string& url) { return opener->open(url).opened; });
        ui::Application::start(application, std::make_shared<ui::AppDelegate>());
        // The size handed in is ignored and randomStart is read at each call, so a test can change
        // the start between two lists. The caller has to bring the index into range.
        HouseAdsView::setRandomIndexForTesting([this](std::size_t) { return randomStart; });
        // The strip on screen, so that taps reach it and its layout runs.
        window->addSubview(host->strip);
        window->makeKeyAndVisible();
    }
    // The hook is global and its lambda holds this fixture, so left in place it would point to a
    // destroyed object in the next test.
    ~BannerTest() override { HouseAdsView::setRandomIndexForTesting(nullptr); }

    // This only writes the setting. A wrapper that is already running takes up the new order at
    // its next restart.
    void order(std::vector<std::string> names) {
        platform::SettingsStore::standard().setObject(AdServices::kBannerPriorityKey, json(names));
    }
    // The list is stored before the notification is posted, so that a view which reads the
    // settings on hearing it finds the new list and not the old one.
    static void storeHouseAds(const json& banners) {
        platform::SettingsStore::standard().setObject(AdServices::kHouseAdsBannersKey, banners);
        platform::NotificationCenter::defaultCenter().post(AdServicesManager::kHouseAdsChangedNotification);
    }
    // Settling lets answers without a delay arrive, so when this returns a first round of
    // immediate no-fills has already failed. The caller keeps the result in the wrapper member.
    std::shared_ptr<BannerWrapper> start() {
        auto made = BannerWrapper::initWithDelegate(host, log);
        harness.settle();
        return made;
    }
    // The log is not cleared within a test, so the list grows and the sizes checked are totals
    // since the start, not loads since the last check.
    std::vector<std::string> tried() const {
        std::vector<std::string> networks;
        for (const auto& call : log->calls())
            if (call.name == "banner.load") networks.push_back(call.arguments.value("network", ""));
        return networks;
    }

    // The order of the members matters: the SDKs are built on the log, and the shared override and
    // the reference to the networks both need the SDKs to exist.
    ui::test::Harness harness;
    platform::ScopedSettingsForTesting settings;
    std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>();
    std::shared_ptr<platform::UrlOpener> opener = std::make_shared<platform::UrlOpener>(
        platform::UrlOpener::defaultSchemes(), platform::UrlOpener::Mode::DryRun);
    std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    std::shared_ptr<sdk::Sdks> sdks = sdk::Sdks::recording(log);
    sdk::Sdks::ScopedSharedForTesting useSdks{sdks};
    // A cast to a reference throws if the SDK set does not hold the recording networks, so a wrong
    // setup fails at once. The reference is good for as long as the SDKs live.
    sdk::RecordingAdNetworks& ads = dynamic_cast<sdk::RecordingAdNetworks&>(*sdks->ads);
    std::shared_ptr<BannerHost> host = std::make_shared<BannerHost>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    std::size_t randomStart = 0;
    // Declared last and so destroyed first, while the application, the networks and the clock it
    // works with still exist.
    std::shared_ptr<BannerWrapper> wrapper;
};

// The first entry shown is the one after the random index: 2 gives Jazz, as (2 + 1) mod 3 = 0, and
// 0 gives News. Only Pop has a link whose scheme the opener refuses.
const json kThreeHouseAds = json::array({
    {{"id", 1},
     {"description", "Jazz"},
     {"image_url", "http://127.0.0.1:9/jazz.png"},
     {"link", "https://a.example"}},
    {{"id", 2},
     {"description", "News"},
     {"image_url", "http://127.0.0.1:9/news.png"},
     {"link", "https://b.example"}},
    {{"id", 3},
     {"description", "Pop"},
     {"image_url", "http://127.0.0.1:9/pop.png"},
     {"link", "javascript:alert(1)"}},
});

TEST(BannerSizes, EachNetworkSizesItsBannerByTheCodeAndTheIdiom) {
    using enum BannerNetwork;
    // Codes 0 to 5 come in pairs: the odd one differs from the even one before it only in AdMob's
    // phone banner, 32 high and not 50. A fixed width may exceed the strip: code 6 gives AdMob 728
    // in a strip of 400.
    struct Case {
        int code;
        ui::Size admobPhone, admobPad, mopubPhone, mopubPad, facebookPhone, facebookPad, amazonPhone,
            amazonPad;
    };
    // The host strip is 400 wide; smart banners and the flexible widths take it.
    const Case cases[] = {
        {0, {400, 50}, {400, 90}, {400, 50}, {400, 90}, {400, 50}, {400, 90}, {320, 50}, {728, 90}},
        {1, {400, 32}, {400, 90}, {400, 50}, {400, 90}, {400, 50}, {400, 90}, {320, 50}, {728, 90}},
        {2, {400, 50}, {400, 90}, {400, 50}, {400, 50}, {400, 50}, {400, 50}, {320, 50}, {320, 50}},
        {3, {400, 32}, {400, 90}, {400, 50}, {400, 50}, {400, 50}, {400, 50}, {320, 50}, {320, 50}},
        {4, {400, 50}, {400, 90}, {400, 90}, {400, 90}, {400, 90}, {400, 90}, {728, 90}, {728, 90}},
        {5, {400, 32}, {400, 90}, {400, 90}, {400, 90}, {400, 90}, {400, 90}, {728, 90}, {728, 90}},
        {6, {728, 90}, {728, 90}, {400, 90}, {400, 90}, {400, 90}, {400, 90}, {728, 90}, {728, 90}},
        {7, {320, 50}, {320, 50}, {400, 50}, {400, 90}, {400, 50}, {400, 50}, {320, 50}, {728, 90}},
        // Outside 0..7: as 7.
        {42, {320, 50}, {320, 50}, {400, 50}, {400, 90}, {400, 50}, {400, 50}, {320, 50}, {728, 90}},
    };
    // The pixel width of the strip is passed in, so the function can be checked for both idioms
    // without changing the device.
    const auto phone = ui::Idiom::Phone;
    const auto pad = ui::Idiom::Pad;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(bannerSizeFor(Admob, c.code, phone, 400), c.admobPhone);
        EXPECT_EQ(bannerSizeFor(Admob, c.code, pad, 400), c.admobPad);
        EXPECT_EQ(bannerSizeFor(Mopub, c.code, phone, 400), c.mopubPhone);
        EXPECT_EQ(bannerSizeFor(Mopub, c.code, pad, 400), c.mopubPad);
        EXPECT_EQ(bannerSizeFor(Facebook, c.code, phone, 400), c.facebookPhone);
        EXPECT_EQ(bannerSizeFor(Facebook, c.code, pad, 400), c.facebookPad);
        EXPECT_EQ(bannerSizeFor(Amazon, c.code, phone, 400), c.amazonPhone);
        EXPECT_EQ(bannerSizeFor(Amazon, c.code, pad, 400), c.amazonPad);
    }
}

TEST_F(BannerTest, TheHouseAdShowsUntilTheLastNetworkOfTheDefaultOrderFillsCentredInTheStrip) {
    storeHouseAds(kThreeHouseAds);
    // An empty name sets the answer for every network without a script of its own. The 1 is the
    // delay in seconds, so the failures come one after the other and not all at once.
    ads.script("", {AdAnswer::NoFill, 1});
    ads.script("mopub", {AdAnswer::Fill, 1});
    wrapper = start();
    EXPECT_EQ(host->showing(), "house");
    // The four failures arrive at 1, 2, 3 and 4 s. MoPub is asked at 4 s and answers at 5 s, so at
    // 4.5 s the house ad must still be there and at 5.5 s it must be gone.
    harness.advance(4.5);
    EXPECT_EQ(host->showing(), "house") << "AdMob twice, Audience Network and Amazon fail first";
    harness.advance(1);
    EXPECT_EQ(tried(), (std::vector<std::string>{"admob", "admob_2", "facebook", "amazon", "mopub"}));
    EXPECT_EQ(host->showing(), "sdk.banner.mopub");
    EXPECT_EQ(host->strip->subviews().size(), 1u) << "the house ad is gone";
    EXPECT_EQ(host->strip->subviews()[0]->frame(), (ui::Rect{0, 0, 375, 50}));
    EXPECT_EQ(wrapper->object()->state(), 1);
    const auto heard = host->take();
    // The check below reads the last line but one, so with fewer than two lines the test has to
    // stop here.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[heard.size() - 2], "VIEW_ADS / BANNER / Mopub");
    EXPECT_EQ(heard.back(), R"(fb {"King":"Banner","Params":"Success","Source":"Mopub"})");

    // Amazon's phone banner sits in the middle of a wider strip.
    ads.script("", {AdAnswer::NoFill});
    // These scripts have no delay, so the whole round up to Amazon is over after settling and the
    // clock need not move.
    ads.script("amazon", {AdAnswer::Fill});
    wrapper->restart();
    harness.settle();
    EXPECT_EQ(host->showing(), "sdk.banner.amazon");
    // The space on the left is (375 - 320) / 2 = 27.5, rounded down to a whole 27.
    EXPECT_EQ(host->strip->subviews()[0]->frame(), (ui::Rect{27, 0, 320, 50}));
}

TEST_F(BannerTest, NoAdServedIsReportedOncePerRunOfFailedRoundsAndTheRoundsGoOnEveryTenSeconds) {
    // The name "unknown" matches no network: it is passed over without a load, so each round adds
    // exactly one entry to the list of tried networks.
    order({"admob", "unknown"});
    ads.script("", {AdAnswer::NoFill});
    wrapper = start();
    // Each call empties the host's list, so the result counts the reports since the call before.
    // The searched text ends in a space because the label is empty.
    auto noFills = [this] {
        const auto heard = host->take();
        return std::count(heard.begin(), heard.end(), "NO_AD_SERVED / BANNER / ");
    };
    EXPECT_EQ(noFills(), 1);
    // Two retry delays bring two more failed rounds, so three loads in all. Both belong to the
    // same run of failures and add no report.
    harness.advance(BannerObject::kRetryDelaySeconds * 2);
    EXPECT_EQ(tried().size(), 3u);
    EXPECT_EQ(noFills(), 0);
    EXPECT_EQ(host->showing(), "house");

    ads.script("admob", {AdAnswer::Fill});
    // The retry that is already waiting picks up the new script. Its fill ends the run of
    // failures, which is why the failure after the restart below is reported again.
    harness.advance(BannerObject::kRetryDelaySeconds);
    EXPECT_EQ(host->showing(), "sdk.banner.admob");
    ads.script("admob", {AdAnswer::NoFill});
    wrapper->restart();
    harness.settle();
    EXPECT_EQ(noFills(), 1) << "again after a fill";
}

TEST_F(BannerTest, WhileNoNetworkFillsOneHouseAdViewRotatesEveryThirtySecondsAcrossTheRounds) {
    storeHouseAds(kThreeHouseAds);
    order({"admob"});
    ads.script("", {AdAnswer::NoFill});
    wrapper = start();
    // Keeping the pointer lets the later checks compare identity: the failed rounds have to leave
    // this very view in place, as a new one would begin its rotation again.
    const auto houseAd = wrapper->object()->houseAdsBanner();
    ASSERT_TRUE(houseAd);
    auto shown = [this] {
        const auto heard = host->take();
        return std::count_if(heard.begin(), heard.end(), [](const std::string& line) {
            return line.starts_with("HOUSE_ADS / BANNER - SHOWED");
        });
    };
    EXPECT_EQ(shown(), 1);
    harness.advance(60);
    // One round at the start and six more in 60 s make 7.
    EXPECT_EQ(tried().size(), 7u) << "a round every 10 s";
    EXPECT_EQ(wrapper->object()->houseAdsBanner(), houseAd);
    EXPECT_EQ(host->strip->subviews(), std::vector<std::shared_ptr<ui::View>>{houseAd});
    EXPECT_EQ(shown(), 2) << "one new entry every 30 s, as the 5-minute restart keeps it too";
    wrapper->restart();
    harness.settle();
    EXPECT_EQ(wrapper->object()->houseAdsBanner(), houseAd);
    // A restart must not show the entry a second time, or each restart would count as another
    // display in the reports.
    EXPECT_EQ(shown(), 0);

    // A fill takes the house ad away; the next run without one shows a new one.
    ads.script("admob", {AdAnswer::Fill});
    // No restart is needed: the next retry, at most 10 s away, meets the fill.
    harness.advance(BannerObject::kRetryDelaySeconds);
    EXPECT_EQ(host->showing(), "sdk.banner.admob");
    EXPECT_EQ(wrapper->object()->houseAdsBanner(), nullptr);
    ads.script("admob", {AdAnswer::NoFill});
    wrapper->restart();
    harness.settle();
    EXPECT_EQ(host->showing(), "house");
    // The test still holds the old view, so its address cannot be used again and a different
    // pointer really means a new view.
    EXPECT_NE(wrapper->object()->houseAdsBanner(), houseAd);
    EXPECT_EQ(host->strip->subviews().size(), 1u);
    EXPECT_EQ(shown(), 1);
}

TEST_F(BannerTest, NoRoundIsRetriedInTheBackground) {
    order({"admob"});
    ads.script("", {AdAnswer::NoFill});
    wrapper = start();
    EXPECT_EQ(tried().size(), 1u);
    // Back within 30 s of the last restart: the retry missed in the background runs then.
    harness.advance(5);
    application->enterBackground();
    // The retry was due at 10 s, and the clock now stands at 15 s. It has to be skipped while in
    // the background but not forgotten.
    harness.advance(10);
    EXPECT_EQ(tried().size(), 1u);
    application->enterForeground();
    harness.settle();
    // Only 15 s have passed since the start, so this load is the missed retry and not a restart by
    // the activation.
    EXPECT_EQ(tried().size(), 2u);
    harness.advance(BannerObject::kRetryDelaySeconds);
    EXPECT_EQ(tried().size(), 3u) << "and the rounds go on";

    // A long stay in the background loads nothing; the activation restarts.
    application->enterBackground();
    // The activation comes 125 s after the start, well over the 30 s limit, so it restarts. The
    // total rises by only one, so the restart replaces the missed retry and does not run beside
    // it.
    harness.advance(100);
    EXPECT_EQ(tried().size(), 3u);
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(tried().size(), 4u);
}

TEST_F(BannerTest, TheWaterfallRestartsEveryFiveMinutesInTheForegroundAndAtALaterActivation) {
    // With every network filling there are no retries, so each further load in this test stands
    // for one restart.
    ads.script("", {AdAnswer::Fill});
    wrapper = start();
    EXPECT_EQ(tried().size(), 1u);
    // A new order applies at the next restart.
    order({"facebook"});
    harness.advance(299);
    EXPECT_EQ(tried().size(), 1u);
    // At 300 s the timer restarts the waterfall, and only then does the order stored above count:
    // Facebook is asked, and AdMob is not asked again.
    harness.advance(1);
    EXPECT_EQ(tried(), (std::vector<std::string>{"admob", "facebook"}));

    // 20 s after the restart an activation restarts nothing; 31 s after it one does.
    harness.advance(20);
    // The clock stands at 320 s and the last restart was at 300 s, so this is within the limit of
    // 30 s.
    application->enterBackground();
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(tried().size(), 2u);
    // Now it is 331 s, 31 s after the restart. The activation that did nothing must not have moved
    // the starting point, or this one would do nothing either.
    harness.advance(11);
    application->enterBackground();
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(tried().size(), 3u);

    // In the background the timer fires once and is not renewed; the activation resumes the cycle.
    application->enterBackground();
    // Three periods pass without a load, so the timer neither restarts in the background nor saves
    // up the restarts it missed.
    harness.advance(900);
    EXPECT_EQ(tried().size(), 3u);
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(tried().size(), 4u);
    // Exactly one more load in 300 s shows that the activation left a single timer running.
    harness.advance(300);
    EXPECT_EQ(tried().size(), 5u);

    // Two full periods after destroy bring no load, so the timer must have been stopped with the
    // wrapper.
    wrapper->destroy();
    harness.advance(600);
    EXPECT_EQ(tried().size(), 5u);
}

// Who shows a house-ad view, writing down "show NAME" and "click NAME".
class HouseAdsRecorder final : public HouseAdsDelegate {
public:
    std::vector<std::string> lines;
    void houseAdsDidShow(const HouseAdsObject& houseAd) override { lines.push_back("show " + houseAd.name); }
    void houseAdsDidClicked(const HouseAdsObject& houseAd) override {
        lines.push_back("click " + houseAd.name);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Tests the house-ad view without a wrapper, so the reports come straight from the view to the
// recorder and no network round gets in between.
class HouseAdsTest : public BannerTest {
protected:
    // The list has to be stored before this call, as the view shows and reports its first entry
    // while it is being made. It joins the strip in the window so that taps can reach its button.
    std::shared_ptr<HouseAdsBanners> makeView() {
        auto view = HouseAdsBanners::initWithFrame({0, 0, 375, 50}, recorder);
        host->strip->addSubview(view);
        return view;
    }
    std::shared_ptr<HouseAdsRecorder> recorder = std::make_shared<HouseAdsRecorder>();
};

TEST_F(HouseAdsTest, TheyRotateFromTheRandomStartEveryThirtySecondsAndStopInTheBackground) {
    platform::SettingsStore::standard().setObject(AdServices::kHouseAdsBannersKey, kThreeHouseAds);
    randomStart = 2;
    const auto view = makeView();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"show Jazz"});
    // Three rotations of 30 s go once round the list, and after Pop it wraps to Jazz.
    harness.advance(90);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"show News", "show Pop", "show Jazz"}));

    // Back from the background: the next entry at once, and one rotation, 30 s apart.
    application->enterBackground();
    harness.advance(60);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{}) << "the rotation stops in the background";
    application->enterForeground();
    harness.settle();
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"show News"});
    // One entry in 30 s, not two: the rotation from before the background must not run on beside
    // the new one.
    harness.advance(30);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"show Pop"});

    // New settings change the entry at once, from a new random start; one entry comes back every 30 s.
    randomStart = 0;
    // With a single entry the start is (0 + 1) mod 1 = 0, so News comes at once. Each rotation
    // then reports the same entry again.
    storeHouseAds(json::array({kThreeHouseAds[1]}));
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"show News"});
    harness.advance(60);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"show News", "show News"}));

    // An empty list shows and reports nothing, and a tap does nothing.
    storeHouseAds(json::array());
    harness.advance(60);
    // The button is still there to be tapped, but with no entry behind it there is neither a click
    // to report nor a link to open.
    harness.tap("houseAds.button");
    EXPECT_EQ(recorder->take(), std::vector<std::string>{});
    EXPECT_TRUE(opener->opened().empty());

    // Stopped, it rotates no more.
    storeHouseAds(kThreeHouseAds);
    // The new list showed News at once, before this line. That is the only line expected below, as
    // 60 s after the stop would otherwise have added two more.
    view->stop();
    harness.advance(60);
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"show News"});
}

TEST_F(HouseAdsTest, ATapOpensTheLinkOnlyOfAnAllowedSchemeAndIsReportedEitherWay) {
    platform::SettingsStore::standard().setObject(AdServices::kHouseAdsBannersKey, kThreeHouseAds);
    randomStart = 0;
    const auto view = makeView();
    harness.tap("houseAds.button");
    // After 30 s the view has moved from News to Pop, whose link is refused. The click is reported
    // all the same, because the report does not wait for the opener's answer.
    harness.advance(30);
    harness.tap("houseAds.button");
    EXPECT_EQ(recorder->take(),
              (std::vector<std::string>{"show News", "click News", "show Pop", "click Pop"}));
    // The next line reads the first entry, so the test has to stop here if nothing was opened.
    ASSERT_EQ(opener->opened().size(), 1u) << "javascript: is not opened";
    EXPECT_EQ(opener->opened()[0].back(), "https://b.example");
}

TEST_F(BannerTest, TheBannerObjectReportsTheHouseAdsInItsOwnWords) {
    platform::SettingsStore::standard().setObject(AdServices::kHouseAdsBannersKey, kThreeHouseAds);
    // With no network to try, no banner can replace the house ad, so the tap is sure to reach it.
    order({});
    wrapper = start();
    harness.tap("houseAds.button");
    const auto heard = host->take();
    const std::vector<std::string> expected = {
        "HOUSE_ADS / BANNER - SHOWED / News",
        R"(fb {"Action":"Show","King":"HouseAds","Source":"News"})",
        "HOUSE_ADS / BANNER - CLICKED / News",
        R"(fb {"Action":"Click","King":"HouseAds","Source":"News"})",
    };
    // Each line is looked up on its own, so other reports, such as that of the failed round, do
    // not disturb the test. The order is not checked.
    for (const auto& line : expected)
        EXPECT_NE(std::find(heard.begin(), heard.end(), line), heard.end()) << line;
}

}  // namespace
