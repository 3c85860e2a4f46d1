// The main content controller in the application as the shell starts it: the play roads and their
// order of steps, without network, the title's flight into the player, the sign-in invitation, the
// onboarding and the permission requests on appearance, the network messages in the banner, and the
// managers' answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "ads/AdServicesManager.h"
#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"
#include "app/AppScenes.h"
#include "app/navigation/ZKIUniversalMainViewController.h"
#include "kit/InterstitialPause.h"
#include "kit/ZKIPopUpManager.h"
#include "kit/ZKIReachabilityManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/sdk/SignInService.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertView.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "screens/onboarding/ZKIOnBoardingViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ShellEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using nlohmann::json;
using platform::NetworkStatus;
using Object = ZKIMainViewControllerProtocol::Object;

// The text expected whenever the status is NotReachable, and also for data network type 0. The
// tests compare it in full, so the controller's wording has to match to the letter.
constexpr const char* kNoNetwork = "No wifi or cellular, Can't play any radio.";

// The network as the test sets it (the environment's fake), noting each read of its status among
// the steps.
class NotedNetworkState final : public platform::NetworkState {
public:
    // `state` is the network that was current before this wrapper took its place. The log is the
    // fixture's own, so reads of the status fall in order among the other steps.
    NotedNetworkState(std::shared_ptr<platform::NetworkState> state, std::shared_ptr<sdk::CallLog> steps)
        : state_(std::move(state)), steps_(std::move(steps)) {}
    // The read is noted before it is answered. Code that asks for the status twice would leave two
    // "network.status" entries and fail the exact step lists below.
    platform::NetworkStatus status() const override {
        steps_->record("network", "status");
        return state_->status();
    }
    // Passed straight through and not noted: observers sit on the wrapped state, so a change made
    // with network().set() still reaches them.
    [[nodiscard]] Observation observe(std::function<void()> changed) override {
        return state_->observe(std::move(changed));
    }

private:
    std::shared_ptr<platform::NetworkState> state_;
    std::shared_ptr<sdk::CallLog> steps_;
};

// The phone's main screen as far as these tests see it: it notes the top title and the bounce.
class RecordingMain final : public ZKIUniversalMainViewController {
public:
    explicit RecordingMain(std::shared_ptr<sdk::CallLog> steps) : steps_(std::move(steps)) {}
    // Notes the call and then runs the real method, because the tests also read the resulting text
    // from "main.titleLabel".
    void setTopTitleWithString(const std::string& title) override {
        steps_->record("main", "setTopTitleWithString", {{"title", title}});
        ZKIUniversalMainViewController::setTopTitleWithString(title);
    }
    // Replaces the bounce with its note and does not call the base method, so no bounce animation
    // runs in these tests.
    void zappingAnimation() override { steps_->record("main", "zappingAnimation"); }

private:
    std::shared_ptr<sdk::CallLog> steps_;
};

// Shared ground for the tests below. One log, steps_, collects what the main screen, the ads
// wrapper, the network state and three notifications do, so a single list shows their order
// relative to each other. The separate callLog() of the environment holds the SDK calls.
class MainContentTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    // The body runs after the member initialisers, so steps_, media_ and adService_ can already be
    // used here. A derived fixture passes another device to run the same start on it.
    explicit MainContentTest(ui::Device device = ui::Device::phone()) : ShellEnvironment(std::move(device)) {
        // The screens it presents, the onboarding among them.
        for (const char* storyboard : {"Main_iPhone", "Main_iPad"}) {
            // Both storyboard names get the recording screen, so launch() finds it for the phone
            // and the tablet alike. The factory holds its own reference to the log and needs no
            // pointer to the fixture.
            ZKIUniversalMainViewController::registerScenes(
                storyboard, [steps = steps_] { return std::make_shared<RecordingMain>(steps); });
        }
        // The address of songs and episodes exists but answers 404, so choosing them puts them in
        // the queue without any audio being delivered.
        media_.on("GET", "/media.mp3", zkxtest::Answer::text("gone", 404));
        adService_.on("GET", "/api/v2/kestar/adsettings", zkxtest::Answer::json(R"({"error_code":0})"));
    }

    // From now on the pop-ups' pauses of the interstitials are noted in interstitials_ (in place of
    // the ads manager's, which the launch installs).
    void notePausesOfInterstitials() {
        // Call it after launch(): the start installs the ads manager's operations, which would
        // otherwise take the place of these. The callbacks write to interstitials_, which is
        // declared before notedPauses_ and so outlives it.
        notedPauses_.emplace(kit::InterstitialPause::Operations{
            [this] { interstitials_.push_back("pause"); }, [this] { interstitials_.push_back("resume"); }});
    }

    // The application started with its main storyboard, as the shell starts it, and its first
    // appearance done; the steps noted so far are forgotten.
    std::shared_ptr<RecordingMain> launch() {
        // The cast gives null if the storyboard made another class. The tests use the result
        // without checking, so the registration in the constructor must cover the storyboard that
        // is started.
        auto main = std::dynamic_pointer_cast<RecordingMain>(launchApplication(app::mainStoryboardName()));
        // Settling first lets the appearance finish, so its own status reads land in the log
        // before it is cleared and not in the middle of a test's steps.
        harness().settle();
        steps_->clear();
        return main;
    }

    // "kind.name" of each step, in order.
    std::vector<std::string> steps() const {
        std::vector<std::string> names;
        for (const auto& call : steps_->calls()) names.push_back(call.sdk + "." + call.name);
        return names;
    }

    // A row's title label in the content, where a list would show it.
    std::shared_ptr<ui::Label> row(const std::string& text) {
        // Placed at (16, 120) in the container, which itself starts 46 points down the screen. On
        // the screen the row is therefore at (16, 166), the point a returning title has to reach.
        auto label = std::make_shared<ui::Label>(ui::Rect{16, 120, 200, 20});
        label->setText(text);
        harness().view("main.container")->addSubview(label);
        return label;
    }

    static std::shared_ptr<ENTRadio> station(std::int64_t id, const std::string& title) {
        // Not in the catalogue: the stream manager finds no stream for it and stays quiet.
        auto radio = std::make_shared<ENTRadio>();
        radio->setObjectID(id);
        radio->setTitle(title);
        return radio;
    }
    // Each song has id 500, so songs in one list differ by title alone. That is why the queue is
    // compared by title.
    std::shared_ptr<ENTTop> song(const std::string& title) const {
        auto top = std::make_shared<ENTTop>();
        top->setObjectID(500);
        top->setTitle(title);
        top->setStreamURL(media_.url("/media.mp3"));
        return top;
    }
    // Each call makes a new show object, but with the same id 77. The recents can thus be checked
    // for the show's id as opposed to the episode's 7001.
    std::shared_ptr<ENTPodcastEpisode> episode(const std::string& title) const {
        auto show = std::make_shared<ENTPodcast>();
        show->setObjectID(77);
        show->setTitle("The Show");
        auto item = std::make_shared<ENTPodcastEpisode>();
        item->setObjectID(7001);
        item->setTitle(title);
        item->setParentPodcast(show);
        item->setStreamURL(media_.url("/media.mp3"));
        return item;
    }

    // The text by itself does not tell whether the banner is open. Tests that care pair it with
    // bannerHeight(), which is 0 while the banner is closed.
    std::string bannerText() { return harness().viewAs<ui::Label>("popUp.message")->text(); }
    double bannerHeight() { return harness().view("popUp.view")->frame().size.height; }

    // The controller that the application presents over the main screen, if any.
    static std::shared_ptr<ui::View> presentedView(const std::shared_ptr<RecordingMain>& main) {
        // Gives null when nothing is presented, so a test can compare the view's test id after one
        // check.
        const auto presented = main->presentedViewController();
        return presented ? presented->view() : nullptr;
    }

    // Declared before ads_, notedNetwork_ and observers_, whose initialisers use it. Members are
    // built in declaration order, so moving it below them would hand them an empty pointer.
    std::shared_ptr<sdk::CallLog> steps_ = std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls);
    // The interstitial wrapper notes the user actions that the ads rules let through.
    AdServicesManager::ScopedSharedInstanceForTesting ads_{std::make_shared<AdServicesManager>(steps_)};
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
    // What the pop-ups asked of the interstitials, in order (notePausesOfInterstitials).
    std::vector<std::string> interstitials_;
    // Empty until notePausesOfInterstitials() fills it; tests that do not call that keep the
    // operations the start installed.
    std::optional<kit::InterstitialPause::ScopedForTesting> notedPauses_;
    // The argument is evaluated before the replacement takes effect, so the wrapper holds the
    // environment's network, set up by the base class, and not itself.
    platform::ScopedNetworkStateForTesting notedNetwork_{
        std::make_shared<NotedNetworkState>(platform::NetworkState::current(), steps_)};
    zkxtest::TestServer media_;
    // The ad settings that the start asks for, from a service of the test's own.
    zkxtest::TestServer adService_{zkxtest::TestServer::Scheme::Https};
    // Declared after the server it points to, so it is destroyed first and the web service is
    // never directed at a server that is gone.
    zkxtest::ScopedWebService useAdService_{adService_};
    // The last member, hence the first destroyed: the callbacks reach steps_ through `this`, and
    // the log is still there when the tokens go. Because they are registered before launch(),
    // notifications of the start are noted too, and launch() clears them.
    std::vector<platform::NotificationCenter::Token> observers_ = [this] {
        std::vector<platform::NotificationCenter::Token> tokens;
        for (const auto& [name, step] : std::vector<std::pair<std::string, std::string>>{
                 {ZKITasksManager::kTaskDidCompleteNotification, "task"},
                 {ZKUFavoritesManager::kRecentNotification, "recents"},
                 {ZKUSoundManager::kCurrentPlayingObjectDidChangeNotification, "play"}}) {
            // `step` is copied into the callback because the list being looped over is a temporary
            // that ends with the loop, while the callback runs much later.
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this, step = step](const platform::Notification&) { steps_->record("note", step); }));
        }
        return tokens;
    }();
};

// Runs each kind of choice through playlistSelected() and compares the whole step list, so an
// extra, lost or reordered step fails. The cases share one launched application, which is why the
// loop resets what a former case left behind.
TEST_F(MainContentTest, EachPlayRoadTakesItsStepsInOrder) {
    const auto main = launch();
    struct Case {
        const char* name;
        std::vector<Object> objects;
        // Seconds listened in all before the choice.
        double playTime;
        std::vector<std::string> steps;
        // The ids of the tasks completed by this choice alone, since each case starts with no
        // completed tasks.
        std::vector<int> tasks;
        // What the sound manager plays, by title, first to last.
        std::vector<std::string> queue;
    };
    // The recents and the interstitial come before the network is read, and playing and the title
    // come after it. Without network the road therefore stops after the fourth entry, as a later
    // test checks.
    const std::vector<std::string> stationSteps = {
        "note.recents", "ads.showInterstitial",      "interstitialWrapper.show", "network.status",
        "note.play",    "main.setTopTitleWithString"};
    // The same road with the listening task completed ahead of everything else. The limit is
    // strict: 3600 seconds complete nothing, 3600.5 complete task 1.
    auto listenedLong = stationSteps;
    listenedLong.insert(listenedLong.begin(), "note.task");
    const Case cases[] = {
        {"a station", {station(901, "Jazz FM")}, 3600, stationSteps, {}, {"Jazz FM"}},
        {"a station after more than an hour",
         {station(902, "Rock FM")},
         3600.5,
         listenedLong,
         {1},
         {"Rock FM"}},
        {"a list of stations plays its first",
         {station(903, "One FM"), station(904, "Two FM")},
         0,
         stationSteps,
         {},
         {"One FM"}},
        {"chart songs",
         {song("Song One"), song("Song Two")},
         0,
         {"note.task", "network.status", "note.play", "main.setTopTitleWithString"},
         {3},
         {"Song One", "Song Two"}},
        {"episodes",
         {episode("Episode One"), episode("Episode Two")},
         0,
         {"note.task", "network.status", "note.recents", "note.play", "main.setTopTitleWithString"},
         {2},
         {"Episode One", "Episode Two"}},
        {"a podcast show does nothing", {std::make_shared<ENTPodcast>()}, 0, {}, {}, {}},
        {"an empty list does nothing", {}, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored states are emptied before the new shared manager is made, so a task completed
        // by an earlier case can complete again and post its notification.
        ZKUDefaults::setTaskStates(json::object());
        ZKITasksManager::ScopedSharedManagerForTesting tasks;
        ZKUDefaults::setPlayTime(c.playTime);
        ZKUSoundManager::sharedInstance()->setPlayingObjects({});
        // Cleared last, after the resets, so that anything they caused to be noted does not count
        // as a step of the choice.
        steps_->clear();

        // No label is passed, so there is no row for a title to fly from. The title must still
        // change at once, as the steps show.
        main->playlistSelected(c.objects, nullptr);
        EXPECT_EQ(steps(), c.steps);
        for (const auto& call : steps_->calls()) {
            // Looks at the kind wherever an interstitial was requested. The song and episode cases
            // have no such step, so for them this check does not apply.
            if (call.name == "showInterstitial") {
                EXPECT_EQ(call.arguments["kind"], AdServicesManager::kStationSwitch);
            }
        }
        EXPECT_EQ(ZKITasksManager::sharedManager()->completedTasks(), c.tasks);
        std::vector<std::string> queue;
        for (const auto& object : ZKUSoundManager::sharedInstance()->playingObjects())
            queue.push_back(object->title().value_or(""));
        EXPECT_EQ(queue, c.queue);
        // The cases that do nothing have an empty log, and calling back() on it would be
        // undefined, so the title is checked just for those with a queue.
        if (!c.queue.empty()) {
            EXPECT_EQ(harness().viewAs<ui::Label>("main.titleLabel")->text(), c.queue.front());
            EXPECT_EQ(steps_->calls().back().arguments["title"], c.queue.front());
        }
        // Without a row's label nothing flies and nothing bounces.
        harness().advance(1);
        // The harness throws when no view has the id, which makes the exception the proof that no
        // flying label was created.
        EXPECT_THROW(harness().view("main.flyingTitle"), std::out_of_range);
        const auto after = steps();
        EXPECT_EQ(std::count(after.begin(), after.end(), "main.zappingAnimation"), 0);
    }
    // Episodes go into the recents as their show.
    const auto recents = ZKUFavoritesManager::sharedManager()->recentPodcastsAndRadios();
    // The episodes were the last case to touch the recents, and the newest entry comes first. Id
    // 77 is the show's; 7001 would mean that the episode itself had been stored.
    ASSERT_FALSE(recents.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<ENTPodcast>(recents.front()));
    EXPECT_EQ(recents.front()->objectID(), 77);
}

// Follows the flight in three stages: where it must end, how things stand while it runs, and what
// is left once it has landed.
TEST_F(MainContentTest, TheChosenTitleFliesIntoThePlayerAndThePlayerBounces) {
    const auto main = launch();
    const auto tapped = row("Jazz FM");
    const auto playerTitle = harness().view("miniPlayer.titleLabel");
    // The player's title in its bar at the bottom of the phone's 647-point screen, above the 50-point
    // banner.
    const auto origin = main->playerTitleLabelOrigin();
    // The label's frame is relative to its own bar, so its origin is converted from the label's
    // superview into the main view before comparing.
    EXPECT_EQ(origin, playerTitle->superview()->convert(playerTitle->frame().origin, main->view().get()));
    // With the numbers put in, y must lie strictly between 551 and 597, which is the 46-point
    // strip directly above the banner.
    EXPECT_GT(origin.y, 647 - 50 - 46);
    EXPECT_LT(origin.y, 647 - 50);
    EXPECT_EQ(ZKIUniversalMainViewController::originInScreenForUIView(*tapped), (ui::Point{16, 46 + 120}));

    main->streamableObjectSelected(station(905, "Jazz FM"), tapped);
    const auto flying = harness().viewAs<ui::Label>("main.flyingTitle");
    EXPECT_EQ(flying->text(), "Jazz FM");
    EXPECT_EQ(flying->font(), harness().viewAs<ui::Label>("miniPlayer.titleLabel")->font());
    // The frame already holds the destination although the flight has just begun. The movement
    // lives in the running animation, so the frame cannot be used to tell how far the title has
    // got.
    EXPECT_EQ(flying->frame(), (ui::Rect{main->playerTitleLabelOrigin(), playerTitle->frame().size}));
    const auto flight = flying->runningAnimation();
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->transition.duration, ZKIUniversalMainViewController::kTitleFlightDuration);
    EXPECT_EQ(flight->transition.spring, (ui::Spring{0.65, 10}));
    // The row's label and the player's own title are both hidden during the flight, so the chosen
    // title is seen once and not three times.
    EXPECT_EQ(tapped->alpha(), 0);
    EXPECT_EQ(playerTitle->alpha(), 0);

    // Half a second is past the end of the flight: the flying label is removed and both hidden
    // titles are visible again.
    harness().advance(0.5);
    EXPECT_THROW(harness().view("main.flyingTitle"), std::out_of_range);
    EXPECT_EQ(playerTitle->alpha(), 1);
    EXPECT_EQ(tapped->alpha(), 1);
    // The bounce is the last step of all, after the playing and the title change, because it waits
    // for the title to land.
    EXPECT_EQ(steps().back(), "main.zappingAnimation");
    // The player shows what the engine loads.
    ZKXStreamManager::sharedInstance()->setCurrentPlayerStatus(ZKXStreamManager::kStatusLoading);
    EXPECT_EQ(harness().viewAs<ui::Label>("miniPlayer.titleLabel")->text(), "Jazz FM");
}

TEST_F(MainContentTest, WithoutNetworkNothingPlaysTheTitleStaysAndFliesBackToItsRow) {
    const auto main = launch();
    // Changed after the start, then settled and cleared, so the status reads caused by the change
    // itself stay out of the four steps expected below.
    network().set(NetworkStatus::NotReachable);
    harness().settle();
    steps_->clear();
    const auto tapped = row("Jazz FM");

    main->streamableObjectSelected(station(906, "Jazz FM"), tapped);
    // The recents and the interstitial request still happen; nothing plays, the title stays.
    EXPECT_EQ(steps(), (std::vector<std::string>{"note.recents", "ads.showInterstitial",
                                                 "interstitialWrapper.show", "network.status"}));
    EXPECT_FALSE(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    // "Home" is the title from before the choice; setTopTitleWithString() was not called, as the
    // steps above show.
    EXPECT_EQ(harness().viewAs<ui::Label>("main.titleLabel")->text(), "Home");

    // Taken before time moves on, to have the row's place on the screen to compare with the return
    // flight's destination.
    const auto start = ZKIUniversalMainViewController::originInScreenForUIView(*tapped);
    harness().advance(0.5);
    // At the player, it turns back to its row within 0.3 s.
    const auto flying = harness().viewAs<ui::Label>("main.flyingTitle");
    EXPECT_EQ(flying->frame().origin, start);
    EXPECT_EQ(flying->runningAnimation()->transition.duration,
              ZKIUniversalMainViewController::kTitleReturnDuration);
    // The row stays hidden until the title is back on it; showing it now would put the same title
    // on the screen twice.
    EXPECT_EQ(tapped->alpha(), 0);
    harness().advance(0.3);
    EXPECT_THROW(harness().view("main.flyingTitle"), std::out_of_range);
    EXPECT_EQ(tapped->alpha(), 1);
    EXPECT_EQ(harness().view("miniPlayer.titleLabel")->alpha(), 1);
    // No bounce.
    EXPECT_EQ(steps().size(), 4u);
    // The banner says why, and stays.
    harness().advance(10);
    // Still open after more than ten seconds, whereas the Wi-Fi message closes after three: this
    // one has no closing time.
    EXPECT_EQ(bannerText(), kNoNetwork);
    EXPECT_GT(bannerHeight(), 0);
}

// The invitation comes at sessions 5 and 10 but not at 0, although 0 is also a multiple of 5.
// Session 15 would qualify too, but there the user has a token.
TEST_F(MainContentTest, EveryFifthSessionInvitesASignedOutUserToSignIn) {
    struct Case {
        std::int64_t sessions;
        bool signedIn;
        bool invited;
    };
    const Case cases[] = {
        {0, false, false}, {1, false, false}, {4, false, false}, {5, false, true},
        {6, false, false}, {10, false, true}, {15, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions, signed in: " << c.signedIn);
        // The defaults are set before launch(), since the first appearance decides from them. The
        // tutorial counts as seen so that the onboarding does not come up in the invitation's
        // place.
        ZKUDefaults::setSessionsNumber(c.sessions);
        ZKUDefaults::setSawTutorial(true);
        ZKUDefaults::setLoginUserToken(c.signedIn ? std::optional<std::string>("token") : std::nullopt);
        const auto main = launch();
        const auto invitation = presentedView(main);
        // Holds both when nothing is presented and when something other than the invitation is, so
        // each counts as not invited.
        EXPECT_EQ(invitation && invitation->testId() == "loginAlert", c.invited);
        if (invitation) {
            // The waits let the alert finish coming up before the tap and finish leaving before
            // the check.
            harness().advance(0.3);
            harness().tap("loginAlert.skipButton");
            harness().advance(0.3);
            EXPECT_FALSE(main->presentedViewController());
        }
        // Ends this application so that the next case starts a new one with its own first
        // appearance.
        ui::Application::release();
    }

    // Later appearances do not ask again; a return to the foreground does.
    ZKUDefaults::setSessionsNumber(10);
    ZKUDefaults::setLoginUserToken(std::nullopt);
    const auto main = launch();
    harness().advance(0.3);
    harness().tap("loginAlert.skipButton");
    harness().advance(0.3);
    EXPECT_FALSE(main->presentedViewController());
    // An empty controller is presented and dismissed to give the main screen a second appearance.
    // The session number is still 10 and the user still signed out, so a fresh check would invite
    // again.
    main->present(std::make_shared<ui::ViewController>(), false);
    harness().settle();
    main->dismiss(false);
    harness().settle();
    EXPECT_FALSE(main->presentedViewController());
    ui::Application::shared()->enterBackground();
    ui::Application::shared()->enterForeground();
    harness().settle();
    ASSERT_TRUE(presentedView(main));
    EXPECT_EQ(presentedView(main)->testId(), "loginAlert");
}

// The permission requests must wait for the onboarding: both counts are zero while it is up, and
// they change when its end makes the main screen appear again.
TEST_F(MainContentTest, TheFirstSessionShowsTheOnboardingOnceAndThenAsksForThePermissions) {
    ZKUDefaults::setSessionsNumber(1);
    ZKUDefaults::setSawTutorial(false);
    const auto main = launch();
    // Stored as seen before the onboarding has finished coming up.
    EXPECT_TRUE(ZKUDefaults::sawTutorial());
    ASSERT_TRUE(presentedView(main));
    EXPECT_EQ(presentedView(main)->testId(), "onboarding");
    EXPECT_EQ(locationProviders().record().started, 0);
    EXPECT_EQ(userNotifications().requestedAuthorizationOptions(), 0u);

    // Its end brings the main screen back, which now asks for the location and the notifications.
    harness().advance(0.3);
    const auto onboarding =
        std::dynamic_pointer_cast<ZKIOnBoardingViewController>(main->presentedViewController());
    ASSERT_TRUE(onboarding);
    // Called directly in place of walking through the pages, since what is tested is what the main
    // screen does afterwards.
    onboarding->closeOnBoarding();
    harness().advance(0.3);
    EXPECT_FALSE(main->presentedViewController());
    EXPECT_EQ(locationProviders().record().started, 1);
    EXPECT_EQ(userNotifications().requestedAuthorizationOptions(),
              ZKIUniversalMainViewController::kNotificationOptions);

    // The next start of the same session goes straight to the permissions.
    ui::Application::release();
    // The session number is still 1, which brings no sign-in invitation, and the tutorial is
    // stored as seen, so nothing may be presented this time.
    const auto again = launch();
    EXPECT_FALSE(again->presentedViewController());
}

// The controller keeps the message it showed last, networkInfo(), and compares against it, so a
// repeated state does not open the banner again.
TEST_F(MainContentTest, TheNetworkStateIsShownWhenItChangesAndOnlyWhenItDiffers) {
    const auto main = launch();
    // At the first appearance, over Wi-Fi: one line and the margin, for 3 s after it has opened.
    EXPECT_EQ(bannerText(), "Connected over WIFI");
    EXPECT_EQ(bannerHeight(), 17 + 20);
    EXPECT_EQ(main->networkInfo(), "Connected over WIFI");
    // 0.6 s to open, 3 s shown and 0.6 s to close, 4.2 s in all. Other tests wait 5 s to be sure
    // that the banner of the start is gone.
    harness().advance(0.6 + 3 + 0.6);
    EXPECT_EQ(bannerHeight(), 0);

    struct Step {
        NetworkStatus status;
        const char* message;
    };
    // Each state differs from the one before it, beginning with the Wi-Fi of the start, so every
    // one must open the banner.
    const Step steps[] = {
        {NetworkStatus::ReachableViaWWAN, "Connected over cellular"},
        {NetworkStatus::NotReachable, kNoNetwork},
        {NetworkStatus::ReachableViaWiFi, "Connected over WIFI"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.message);
        network().set(step.status);
        harness().settle();
        EXPECT_EQ(bannerText(), step.message);
        EXPECT_GT(bannerHeight(), 0);
        // Five seconds close a timed message. The one without network stays open until the next
        // state replaces it, and the list ends on Wi-Fi so that the banner is closed afterwards.
        harness().advance(5);
    }
    EXPECT_EQ(bannerHeight(), 0);

    // The same message again is not shown; asked for by the pop-up manager, it is.
    main->reachabilityChangedAux(ZKIReachabilityManager::sharedManager()->reachability());
    harness().settle();
    EXPECT_EQ(bannerHeight(), 0);
    // This road skips the comparison with the last message, so the same text opens the banner
    // again.
    ZKIPopUpManager::sharedManager()->showNetworkConnection();
    EXPECT_EQ(bannerText(), "Connected over WIFI");
    EXPECT_GT(bannerHeight(), 0);
}

// Covers both ends of the table: 0 to 5 have a text, while 6, -1 and no type at all give no
// message. Type 5 is spelled "Wifi", unlike the "WIFI" of the reachability messages.
TEST_F(MainContentTest, TheMessagesOfTheDataNetworkTypesComeFromTheirTable) {
    struct Case {
        std::optional<int> type;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {0, kNoNetwork},
        {1, "Connected over 2G, Slow network."},
        {2, "Connected over 3G"},
        {3, "Connected over 4G"},
        {4, "Connected over LTE"},
        {5, "Connected over Wifi"},
        {6, std::nullopt},
        {-1, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // -100 marks the case without a type in the trace. It cannot be -1, because that is a case
        // of its own.
        SCOPED_TRACE(c.type.value_or(-100));
        EXPECT_EQ(ZKIUniversalMainViewController::networkMessageForDataNetworkType(c.type), c.message);
    }
}

// The flag set by interstitialWillAppear() lasts for one return: that appearance leaves out the
// network message and resets the flag, and the one after it shows the message again.
TEST_F(MainContentTest, BackFromAnInterstitialTheScreenAsksForPermissionsButShowsNoNetworkMessage) {
    const auto main = launch();
    harness().advance(5);
    // Whatever the monitor said last, the check would now say "no network".
    ZKIReachabilityManager::ScopedSharedManagerForTesting unstarted;
    // The start has already asked for the location, so the test compares with the count so far and
    // not with a fixed number.
    const int asked = locationProviders().record().started;

    main->interstitialWillAppear();
    EXPECT_TRUE(main->isShowingInterstitial());
    main->present(std::make_shared<ui::ViewController>(), false);
    harness().settle();
    main->dismiss(false);
    harness().settle();
    EXPECT_FALSE(main->isShowingInterstitial());
    EXPECT_EQ(locationProviders().record().started, asked + 1);
    // The check would give a text different from the last one shown, so a closed banner proves
    // that the check was skipped, not that the message was unchanged.
    EXPECT_EQ(bannerHeight(), 0);

    // The next appearance shows it.
    main->present(std::make_shared<ui::ViewController>(), false);
    harness().settle();
    main->dismiss(false);
    harness().settle();
    EXPECT_EQ(bannerText(), kNoNetwork);
}

TEST_F(MainContentTest, LoginFailuresShowTheirAlerts) {
    const auto main = launch();
    struct Case {
        const char* selector;
        // A pointer to the member function, so the loop can call the very method whose selector
        // name it has just asked about.
        void (ZKIUniversalMainViewController::*operation)();
        const char* title;
        const char* message;
        const char* button;
    };
    const Case cases[] = {
        {"didSomethingWrongHappenedError", &ZKIUniversalMainViewController::didSomethingWrongHappenedError,
         "Error", "Something wrong happened!!! Please try again", "Ok"},
        {"didRegisterError", &ZKIUniversalMainViewController::didRegisterError, "",
         "This email already exists on the database, but with a different password", "ok"},
        {"didOrbelinLoginError", &ZKIUniversalMainViewController::didOrbelinLoginError, "",
         "The password or email you entered is incorrect. Please try again", "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // The login manager calls it only when the controller says it answers it.
        ASSERT_TRUE(main->respondsToSelector(c.selector));
        ((*main).*c.operation)();
        const auto& alert = harness().alert().view();
        EXPECT_EQ(alert.title(), c.title);
        EXPECT_EQ(alert.message(), c.message);
        // Stops the test unless there is exactly one button, because the next lines read and tap
        // button 0.
        ASSERT_EQ(alert.numberOfButtons(), 1);
        EXPECT_EQ(alert.buttonTitle(0), c.button);
        harness().alert().tap(0);
        // Gives the alert time to go, so that the next case reads its own alert and not this one.
        harness().advance(0.5);
    }
}

// Drives the sign-in service through a failure and then a success, and tells them apart by what
// reaches the web service: nothing beyond the start's request, then one with the user's token.
TEST_F(MainContentTest, AGoogleSignInErrorAlertsAndSendsNothingWhileASignedInUserIsLoggedIn) {
    // Installed before launch(), so the start's own requests also arrive here and can be accounted
    // for in the check after the failure.
    zkxtest::TestServer service{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService useService{service};
    zkxtest::ScopedCodeName codeName;
    launch();
    auto& signIn = dynamic_cast<sdk::RecordingSignInService&>(*sdks().signIn);

    // With no user scripted, signIn() ends in an error.
    signIn.scriptUser(std::nullopt);
    signIn.signIn();
    harness().settle();
    EXPECT_EQ(harness().alert().view().title(), "Error");
    harness().alert().tap(0);
    harness().advance(0.5);
    // Only the start's ad settings were asked for.
    for (const auto& request : service.requests()) EXPECT_EQ(request.path, "/api/v2/kestar/adsettings");

    // A user: the login manager signs in with the user's token, name and picture.
    signIn.scriptUser(sdk::SignInUser{"google-token", "Ann", "https://images.invalid/ann.png"});
    signIn.signIn();
    harness().advance(2);
    const auto requests = service.requests();
    // Searches all requests, since others may have arrived before or after. The parse is told not
    // to throw, so an empty or non-JSON body gives a value that is not an object and is passed
    // over.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const zkxtest::RecordedRequest& request) {
        const auto body = json::parse(request.body, nullptr, false);
        return body.is_object() && body.value("googleplus_accesstoken", "") == "google-token";
    }));
}

TEST_F(MainContentTest, TheManagersAnswersReachTheTasksTheAnalyticsAndTheBanner) {
    const auto main = launch();
    harness().advance(5);
    sdks().analytics->trackerWithTrackingId("UA-00000000-9");
    // Drops what the start sent, so that the list of hits below begins with the first favourite.
    callLog().clear();

    // The widget's suite and key, and the first favourite's task.
    const auto favourites = ZKUFavoritesManager::sharedManager();
    EXPECT_EQ(favourites->delegate(), main);
    EXPECT_EQ(main->recentWidgetGroupId(), "group.calderwood.vezizarered");
    EXPECT_EQ(main->recentWidgetUDKey(), "recents_to_widget");
    // Marked as not to be synchronised, yet the task is completed all the same: the task does not
    // depend on that choice.
    favourites->addToFavorite(ZKXDataProvider::radioWithID(1), ZKUFavoritesManager::Synchronise::No);
    EXPECT_TRUE(ZKITasksManager::sharedManager()->taskIsCompleted(ZKITasksManager::kTaskFavorites));
    // The service's achievements complete tasks here.
    ZKUSynchronizeManager::synchroniseFavorites(json::array({{{"achievement", "badge_alarm"}}}));
    EXPECT_TRUE(ZKITasksManager::sharedManager()->taskIsCompleted(ZKITasksManager::kTaskAlarm));

    // Sign-in outcomes are reported; a registration is also confirmed in the banner.
    main->didLoginWithFacebook();
    main->didLoginWithGoogle();
    main->didLogout();
    main->didRegisterWithOrbelin();
    EXPECT_EQ(bannerText(), "You have registered successfully. You are now logged");
    EXPECT_GT(bannerHeight(), 0);
    using app::test::event;
    EXPECT_EQ(
        app::test::sentHits(callLog()),
        (std::vector{
            event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_favorites"),
            event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_alarm"), event("SOCIAL", "LOGGED_IN", "FACEBOOK"),
            event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_login"), event("SOCIAL", "LOGGED_IN", "GMAIL"),
            event("SOCIAL", "LOGGED_OUT", "FACEBOOK"), event("SOCIAL", "LOGGED_IN", "ORBELIN")}));

    // Signing out of everything leaves both social networks.
    callLog().clear();
    // Both services must be told even though the test never signed in through either of them.
    main->logoutAllNetworks();
    EXPECT_EQ(callLog().names("sign_in"), std::vector<std::string>{"signOut"});
    EXPECT_EQ(callLog().names("social"), std::vector<std::string>{"logOut"});
    EXPECT_FALSE(main->facebookAccessToken());
}

// For each class of favourite, adding and removing each show a text with the item's title.
// Synchronise::Yes marks the user's own change; with Synchronise::No the banner stays closed.
TEST_F(MainContentTest, AFavouriteTheUserAddsOrRemovesIsConfirmedInTheBannerForItsClass) {
    launch();
    harness().advance(5);
    const auto radio = ZKXDataProvider::radioWithID(1);
    // Checked before the table is built, because the expected texts dereference the station and
    // its title.
    ASSERT_TRUE(radio);
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(88);
    podcast->setTitle("Night Talk");
    const struct {
        ZKUFavoritesManager::Item item;
        std::string added, removed;
    } cases[] = {
        {radio, "The radio station \"" + *radio->title() + "\" was added to favorites",
         "The radio station \"" + *radio->title() + "\" was removed from favorites"},
        {song("Blue Song"), "The song \"Blue Song\" was added to favorites",
         "The song \"Blue Song\" was removed from favorites"},
        {podcast, "The podcast \"Night Talk\" was added to favorites",
         "The podcast \"Night Talk\" was removed from favorites"},
    };
    const auto favourites = ZKUFavoritesManager::sharedManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        favourites->addToFavorite(c.item, ZKUFavoritesManager::Synchronise::Yes);
        EXPECT_EQ(bannerText(), c.added);
        // Waits until the banner has closed, so that the removal has to open it anew.
        harness().advance(5);
        EXPECT_EQ(bannerHeight(), 0) << "closed after 3 s";
        favourites->removeFromFavorites(c.item, ZKUFavoritesManager::Synchronise::Yes);
        EXPECT_EQ(bannerText(), c.removed);
        harness().advance(5);
    }

    // An episode has no text: the banner stays closed. Nor are changes the service made confirmed.
    favourites->addToFavorite(episode("Part One"), ZKUFavoritesManager::Synchronise::Yes);
    favourites->addToFavorite(ZKXDataProvider::radioWithID(2), ZKUFavoritesManager::Synchronise::No);
    // 0.6 s is the time the banner takes to open, so a message from either change would be visible
    // by now.
    harness().advance(0.6);
    EXPECT_EQ(bannerHeight(), 0);
}

// Follows the prompt from its first question to the store, and checks that the interstitials are
// paused once and resumed once over the whole of it.
TEST_F(MainContentTest, TheRatingPromptsPopUpsCoverTheMainScreenAndTheRatingIsTheStoresReviewPrompt) {
    // The sixth session, two different stations started: the prompt's first moment.
    ZKUDefaults::setSessionsNumber(6);
    const auto main = launch();
    // After launch(), because the start installs the ads manager's operations and would replace
    // the noted ones.
    notePausesOfInterstitials();
    const auto rater = AppRaterManager::sharedInstance();
    EXPECT_EQ(rater->delegate(), main);
    // Two different ids are needed for the prompt's condition; the 0.3 s after them let the pop-up
    // come up.
    rater->playerObjectDidStartPlaying(1);
    rater->playerObjectDidStartPlaying(2);
    harness().advance(0.3);

    const auto screen = main->view();
    EXPECT_EQ(screen->subviews().back()->testId(), "enjoy") << "in front of everything on the screen";
    EXPECT_EQ(harness().view("enjoy")->frame(), screen->bounds());
    EXPECT_EQ(harness().view("enjoy.background")->alpha(), 0.8);
    harness().tap("enjoy.yes");
    harness().advance(0.3);
    EXPECT_EQ(screen->subviews().back()->testId(), "rate");
    // One pause for two pop-ups: passing from "enjoy" to "rate" neither resumes the interstitials
    // nor pauses them a second time.
    EXPECT_EQ(interstitials_, std::vector<std::string>{"pause"}) << "held until the rating is answered";

    callLog().clear();
    harness().tap("rate.yes");
    harness().advance(0.3);
    EXPECT_EQ(AppRater::appRaterState(), AppRater::Done);
    EXPECT_EQ(callLog().names("store"), std::vector<std::string>{"requestReview"});
    EXPECT_EQ(interstitials_, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_NE(screen->subviews().back()->testId(), "rate");
}

class MainContentBeforeOS10Test : public MainContentTest {
protected:
    // Static because it is called to make the base class's argument, before any part of the
    // fixture exists.
    static ui::Device os9Phone() {
        auto device = ui::Device::phone();
        device.systemVersion = "9.3";
        device.foundationVersion = 1241;
        return device;
    }
    MainContentBeforeOS10Test() : MainContentTest(os9Phone()) {}
};

// On this older system the rating opens a product sheet inside the application. The interstitials
// are paused while it is up and resume when the user taps Done, not as soon as the sheet has been
// asked for.
TEST_F(MainContentBeforeOS10Test, TheRatingIsTheStoresProductSheetWithInterstitialsHeldUntilItIsDone) {
    const auto main = launch();
    notePausesOfInterstitials();
    callLog().clear();
    main->presentRateViewController();
    EXPECT_EQ(callLog().names("store"),
              (std::vector<std::string>{"loadProductSheet", "presentProductSheet"}));
    // The first store call is the loading of the sheet, and it must carry the application's own
    // store id.
    EXPECT_EQ(callLog().calls().front().arguments["item_id"], AppRaterManager::storeItemId());
    EXPECT_EQ(interstitials_, std::vector<std::string>{"pause"});

    harness().tap("sdk.productSheet.done");
    EXPECT_EQ(callLog().names("store"),
              (std::vector<std::string>{"loadProductSheet", "presentProductSheet", "productSheetDidFinish",
                                        "dismissProductSheet"}));
    EXPECT_EQ(interstitials_, (std::vector<std::string>{"pause", "resume"}));
}

// Here the notification types are registered with the application itself, and the notification
// centre is never asked, hence the 0 below. The location is requested as on newer systems.
TEST_F(MainContentBeforeOS10Test, TheApplicationRegistersTheNotificationTypesAndForRemoteNotifications) {
    launch();
    const auto application = ui::Application::shared();
    EXPECT_EQ(application->userNotificationTypes(), ZKIUniversalMainViewController::kNotificationOptions);
    EXPECT_TRUE(application->isRegisteredForRemoteNotifications());
    EXPECT_EQ(userNotifications().requestedAuthorizationOptions(), 0u);
    EXPECT_EQ(locationProviders().record().started, 1);
}

class MainContentOnATabletTest : public MainContentTest {
protected:
    MainContentOnATabletTest() : MainContentTest(ui::Device::tablet()) {}
};

// The tablet reserves 90 points for advertising where the phone has 50. Both the constraint's
// constant and the laid-out height are compared, so a constant that does not reach the layout
// fails too.
TEST_F(MainContentOnATabletTest, TheBannerIsOneLineHighAndTheAdvertisingBannerNinetyPoints) {
    const auto main = launch();
    EXPECT_EQ(main->pubContrainerheight()->constant(), 90);
    EXPECT_EQ(harness().view("pub")->frame().size.height, 90);
    // 120 characters still give a banner 37 points high, one line of 17 and the margin of 20: on
    // the tablet a long text does not make it grow.
    main->showPopUpWithMessage(std::string(120, 'x'), 3);
    EXPECT_EQ(bannerHeight(), 17 + 20);
}

}  // namespace
