// The rating prompt over real sessions (SessionManager on a virtual clock, settings of the test's
// own): when it asks its host for a pop-up, what a playback error and the service's settings change,
// and where the store's rating opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"
#include "ads/SessionManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/test/Harness.h"
#include "services/ZKUDefaults.h"
#include "tests/ads/FreshPrompt.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using namespace std::chrono_literals;

// The main content's side of the prompt: records what it is asked; it opens the store's rating
// itself when told to.
class RecordingHost final : public AppRaterDelegate {
public:
    // The choice only changes what respondsToSelector answers. The calls are recorded either way,
    // so a manager that called a ByManager host without asking first would show up in the list.
    enum class Rating { ByManager, ByHost };
    explicit RecordingHost(Rating rating = Rating::ByManager) : rating_(rating) {}

    void showAppRaterView() override { calls.push_back("showAppRaterView"); }
    void showEnjoyView() override { calls.push_back("showEnjoyView"); }
    void presentRateViewController() override { calls.push_back("presentRateViewController"); }
    // Only the rating selector gets a yes, and only from a ByHost host. That answer decides
    // whether the manager hands the rating over or opens the store's address itself.
    bool respondsToSelector(std::string_view selector) const override {
        return rating_ == Rating::ByHost && selector == kPresentRateViewControllerSelector;
    }

    std::vector<std::string> calls;

private:
    Rating rating_;
};

class AppRaterManagerTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs, so the settings, the prompt and the
    // sessions it touches are the test's own. The defaults and the delegate are in place before
    // initSession opens session 1, the session the expected numbers count from.
    AppRaterManagerTest() {
        ZKUDefaults::registerAppDefaults();
        rater().setDelegate(host_);
        sessions_.instance().initSession();
    }

    AppRaterManager& rater() { return rater_.instance(); }
    static std::int64_t session() { return ZKUDefaults::getSessionsNumber(); }
    // Two hours in the background, then back: the next session.
    void nextSession() {
        // The order matters: the session manager has to hear of the background before the clock
        // moves, so that the two hours count as time away and initSession opens a new session.
        sessions_.instance().didEnterBackground();
        harness_.clock().advance(2h);
        sessions_.instance().initSession();
    }
    // It only moves forward: at or past the number it does nothing. The loop relies on nextSession
    // raising the session number each time and would not end otherwise.
    void untilSession(std::int64_t number) {
        while (session() < number) nextSession();
    }
    // Starts the items with these identifiers, one after the other.
    void play(const std::vector<std::int64_t>& items) {
        // Repeats are passed on as they are, since leaving out a station started twice in a row is
        // the manager's work and under test.
        for (const auto item : items) rater().playerObjectDidStartPlaying(item);
    }
    static void setServiceSetting(const char* key, const nlohmann::json& value) {
        platform::SettingsStore::standard().setObject(key, value);
    }

    // Members are destroyed in reverse order, so the shared session and prompt instances go before
    // the settings and the harness whose clock they run on.
    ui::test::Harness harness_;
    platform::ScopedSettingsForTesting settings_;
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    SessionManager::ScopedSharedManagerForTesting sessions_;
    std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
};

TEST_F(AppRaterManagerTest, WithTheDefaultsTheEnjoyPopUpComesInSessionSixThenFiveSessionsAfterEachPrompt) {
    // Sessions in which two different stations start after one started twice in a row.
    std::vector<std::int64_t> prompted;
    for (std::int64_t number = 1; number <= 16; ++number) {
        SCOPED_TRACE(number);
        untilSession(number);
        // The host outlives the sessions, so without this a prompt from session 6 would still be
        // in the list in session 7 and be taken for a new one.
        host_->calls.clear();
        play({10, 10});
        EXPECT_TRUE(host_->calls.empty()) << "the same station started again counts once";
        // The last session ended with three stations counted, so a count of 1 here also shows that
        // the count starts again with each session.
        EXPECT_EQ(rater().zappingCount(), 1);
        // Station 11 brings the count to 2, which is the default number, and 12 brings it to 3. A
        // single recorded call therefore means that the third station does not ask again.
        play({11, 12});
        if (!host_->calls.empty()) {
            EXPECT_EQ(host_->calls, std::vector<std::string>{"showEnjoyView"})
                << "once, at the second station";
            prompted.push_back(number);
        }
    }
    // The first wait is counted from session 1: 1 + 5 = 6. Each prompt then becomes the new base:
    // 6 + 5 = 11 and 11 + 5 = 16.
    EXPECT_EQ(prompted, (std::vector<std::int64_t>{6, 11, 16}));
    EXPECT_EQ(AppRater::lastAppRaterSession(), 16);
    EXPECT_EQ(AppRater::appRaterState(), AppRater::AskEnjoy) << "nobody answered";
}

TEST_F(AppRaterManagerTest, AfterAYesToEnjoyTheNextMomentAsksForTheRatingAndTheStateIsDoneAtOnce) {
    untilSession(6);
    AppRater::setAppRaterState(AppRater::AskRate);  // the rate pop-up was closed without an answer
    play({1, 2});
    EXPECT_EQ(host_->calls, std::vector<std::string>{"showAppRaterView"});
    // The state changes when the pop-up is requested, not when it is answered: the recording host
    // never answers, and the state is Done all the same.
    EXPECT_EQ(AppRater::appRaterState(), AppRater::Done);
    EXPECT_EQ(AppRater::lastAppRaterSession(), 6);

    // Done is for ever: nothing is counted any more.
    untilSession(30);
    // The last prompt was 24 sessions ago and three stations start, so both conditions are met and
    // only the Done state can hold the prompt back.
    play({3, 4, 5});
    EXPECT_EQ(host_->calls, std::vector<std::string>{"showAppRaterView"});
    EXPECT_EQ(rater().zappingCount(), 0);
}

TEST_F(AppRaterManagerTest, APlaybackErrorBlocksThePromptUntilTheNextSession) {
    untilSession(6);
    rater().setSomeErrorHappened(true);
    // Three stations are more than the two needed and session 6 is late enough, so the error alone
    // explains the silence.
    play({1, 2, 3});
    EXPECT_TRUE(host_->calls.empty());
    EXPECT_EQ(rater().zappingCount(), 3) << "the stations still count";
    EXPECT_EQ(AppRater::lastAppRaterSession(), 1) << "no prompt, so no prompt session";

    // The new session clears the error. As no prompt was noted, the base is still session 1, and 7
    // - 1 = 6 is at least 5, so session 7 asks without a further wait.
    nextSession();
    EXPECT_FALSE(rater().someErrorHappened());
    play({1, 2});
    EXPECT_EQ(host_->calls, std::vector<std::string>{"showEnjoyView"});
    EXPECT_EQ(AppRater::lastAppRaterSession(), 7);
}

TEST_F(AppRaterManagerTest, TheServicesSettingsAreReadAtEveryStart) {
    // A null leaves that setting at its registered default. The expected session is 1 plus the
    // minimum and the expected item is the station count: a minimum of 2 with 3 stations gives
    // session 3, item 3. The text "NO" has to count as false, even with limits that would
    // otherwise prompt at the first item.
    const struct {
        const char* name;
        nlohmann::json enabled, minimumSessions, zappingCount;
        // The session and the item (from 1) of the first prompt; 0 for none by session 8.
        std::int64_t session, item;
    } cases[] = {
        {"defaults", nullptr, nullptr, nullptr, 6, 2},
        {"two sessions and three stations", true, 2, 3, 3, 3},
        {"no waiting", true, 0, 1, 1, 1},
        {"disabled", false, nullptr, nullptr, 0, 0},
        {"disabled as the service's text", "NO", 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected sessions count from 1 in each row, so every row needs a new start. The
        // local rater hides the fixture's method of that name, and the row's own host begins with
        // no calls.
        adstest::FreshPrompt fresh;
        auto& rater = fresh.rater();
        auto host = std::make_shared<RecordingHost>();
        rater.setDelegate(host);
        sessions_.instance().initSession();
        // The settings are written after the manager exists and the session has begun, so they
        // work only if they are read when an item starts.
        for (const auto& [key, value] : {std::pair{ZKUDefaults::kAppRaterEnabledKey, c.enabled},
                                         {ZKUDefaults::kAppRaterMinimumSessionKey, c.minimumSessions},
                                         {ZKUDefaults::kAppRaterZappingCountKey, c.zappingCount}})
            if (!value.is_null()) setServiceSetting(key, value);

        std::int64_t promptSession = 0, promptItem = 0;
        // The search stops at the first prompt. Eight sessions reach past the default of session
        // 6, and four different items per session reach past the largest station count, 3. With
        // the defaults, sessions 1 to 5 pass in silence and item 2 of session 6 ends both loops.
        for (std::int64_t number = 1; number <= 8 && !promptSession; ++number) {
            untilSession(number);
            for (std::int64_t item = 1; item <= 4 && host->calls.empty(); ++item) {
                rater.playerObjectDidStartPlaying(item);
                if (!host->calls.empty()) {
                    promptSession = number;
                    promptItem = item;
                }
            }
        }
        EXPECT_EQ(promptSession, c.session);
        EXPECT_EQ(promptItem, c.item);
        // By now 8 x 4 = 32 items have started, so a count of 0 shows that the disabled prompt
        // leaves early and does not merely hold back the pop-up.
        if (!c.session) {
            EXPECT_EQ(rater.zappingCount(), 0) << "a disabled prompt counts nothing";
        }
    }
}

TEST_F(AppRaterManagerTest, ItemsWithoutAnIdentifierEachCount) {
    untilSession(6);
    // Two missing identifiers compare equal, but they must not be taken for one station started
    // again: the second start makes the count 2 and prompts.
    rater().playerObjectDidStartPlaying(std::nullopt);
    rater().playerObjectDidStartPlaying(std::nullopt);
    EXPECT_EQ(host_->calls, std::vector<std::string>{"showEnjoyView"});
}

TEST_F(AppRaterManagerTest, TheHostOpensTheRatingWhenItCanElseTheStoresReviewAddressForTheSystemOpens) {
    auto application = std::make_shared<ui::Application>();
    ui::Application::start(application, std::make_shared<ui::AppDelegate>());
    std::vector<std::string> opened;
    // The opener only writes the address down and reports success. It holds a reference to the
    // local list, which the checks below read.
    application->setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });

    auto ratingHost = std::make_shared<RecordingHost>(RecordingHost::Rating::ByHost);
    rater().setDelegate(ratingHost);
    rater().presentRateViewController("123456789");
    EXPECT_EQ(ratingHost->calls, std::vector<std::string>{"presentRateViewController"});
    EXPECT_TRUE(opened.empty());

    // Back to the host that answers no to the rating selector, so from here on the manager has to
    // open the address itself.
    rater().setDelegate(host_);
    // The version picks one of three forms: the reviews page at 993, the plain app page at 1047,
    // and at 1140 and 1349 the reviews page again with two more parameters.
    const struct {
        const char* system;
        double foundationVersion;
        std::string address;
    } cases[] = {
        {"OS 10", 1349,
         "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?id=123456789&type=Purple+Software&onlyLatestVersion=true&pageNumber=0"},
        {"OS 8", 1140,
         "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?id=123456789&type=Purple+Software&onlyLatestVersion=true&pageNumber=0"},
        {"OS 7", 1047, "https://itunes.apple.com/app/id123456789"},
        {"OS 6", 993,
         "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
         "viewContentsUserReviews?id=123456789&type=Purple+Software"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        auto device = ui::Device::phone();
        device.foundationVersion = c.foundationVersion;
        // The replaced device lasts for one turn of the loop. The version has to be set before
        // this line, because the scope is given the device here.
        ui::Device::Scoped useDevice(device);
        opened.clear();
        rater().presentRateViewController("123456789");
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
    }
    EXPECT_TRUE(host_->calls.empty()) << "a host that does not open the rating is not asked to";

    // An identifier that is not a number opens nothing.
    platformtest::CapturedLog log;
    opened.clear();
    // The whole text has to be digits, as it goes into the address: "12a" starts like a number but
    // is refused, and "1&x=y" would otherwise add a parameter of its own.
    for (const char* bad : {"", "12a", "1&x=y", "../1"}) rater().presentRateViewController(bad);
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(log.text().find("the store identifier \"12a\" is not a number"), std::string::npos)
        << log.text();
}

}  // namespace
