/*
 * Drives an application through launch, background, deliveries and termination and checks who is
 * told, and in what order. The delegate, the notification observer and the root screen append to
 * one shared list of strings, so a single comparison covers the order between them. A delegate is
 * told at construction which optional deliveries it admits to. Most tests start the application
 * inside a harness, while one runs the real main function and ends it with a signal. The last two
 * follow the status bar's effect on root frames and the notifications around a rotation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Window.h"

namespace {

using Calls = std::shared_ptr<std::vector<std::string>>;

// Records every call; implements the deliveries named in `implemented`.
class Delegate : public ui::AppDelegate {
public:
    // With no names given, `respondsToSelector` denies everything. The lifecycle calls are
    // recorded even so, as the lifecycle test shows, so they do not depend on the answer.
    explicit Delegate(Calls calls, std::vector<std::string> implemented = {})
        : calls_(std::move(calls)), implemented_(std::move(implemented)) {}

    // Each override below exists in every instance, so this answer, not the C++ class, makes an
    // optional delivery count as implemented. The local notification named "unheard" is left out
    // of the list for that reason.
    bool respondsToSelector(std::string_view selector) const override {
        return std::find(implemented_.begin(), implemented_.end(), selector) != implemented_.end();
    }
    bool applicationWillFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        return note("willFinish");
    }
    bool applicationDidFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        return note("didFinish");
    }
    void applicationDidBecomeActive(ui::Application&) override { note("didBecomeActive"); }
    void applicationWillResignActive(ui::Application&) override { note("willResignActive"); }
    void applicationDidEnterBackground(ui::Application&) override { note("didEnterBackground"); }
    void applicationWillEnterForeground(ui::Application&) override { note("willEnterForeground"); }
    void applicationWillTerminate(ui::Application&) override { note("willTerminate"); }
    bool applicationOpenURL(ui::Application&, const std::string& url, const ui::OpenURLOptions&) override {
        return note("openURL " + url);
    }
    bool applicationOpenURLFromSourceApplication(ui::Application&, const std::string& url,
                                                 const std::string& source, const nlohmann::json&) override {
        return note("openURL legacy " + url + " from " + source);
    }
    void applicationPerformActionForShortcutItem(ui::Application&, const ui::ShortcutItem& item,
                                                 std::function<void(bool)> completion) override {
        note("shortcut " + item.type);
        // Answers before returning, which lets the delivery test read `handled` right after the
        // call.
        completion(true);
    }
    void applicationDidReceiveLocalNotification(ui::Application&, const ui::LocalNotification& n) override {
        note("local " + n.alertBody);
    }

private:
    // Answers true for every call, so the launch methods report success and the URL methods report
    // the address as handled.
    bool note(const std::string& call) {
        calls_->push_back(call);
        return true;
    }

    Calls calls_;
    std::vector<std::string> implemented_;
};

// Records the lifecycle notifications into the same list, as "note:<name>".
struct Observer {
    std::vector<platform::NotificationCenter::Token> tokens;

    explicit Observer(const Calls& calls) {
        for (const char* name : {platform::kApplicationDidFinishLaunchingNotification,
                                 platform::kApplicationDidBecomeActiveNotification,
                                 platform::kApplicationWillResignActiveNotification,
                                 platform::kApplicationDidEnterBackgroundNotification,
                                 platform::kApplicationWillEnterForegroundNotification,
                                 platform::kApplicationWillTerminateNotification}) {
            // The callback holds its own share of the list, so the list lives as long as the
            // callback does, whatever becomes of the caller's pointer.
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name,
                [calls](const platform::Notification& note) { calls->push_back("note:" + note.name); }));
        }
    }
};

// Puts the loading and appearing of the first screen into the shared list, which shows where they
// fall between the launch and activation calls.
class Root : public ui::ViewController {
public:
    explicit Root(Calls calls) : calls_(std::move(calls)) {}
    void viewDidLoad() override { calls_->push_back("root.viewDidLoad"); }
    void viewDidAppear(bool) override { calls_->push_back("root.didAppear"); }

private:
    Calls calls_;
};

TEST(UiApplication, LifecycleCallsTheDelegateThenPostsTheNotification) {
    ui::test::Harness h;
    auto calls = std::make_shared<std::vector<std::string>>();
    // Must exist before the start below, or the notification that the launch has finished would be
    // missed.
    Observer observer(calls);
    // Registered before the start because the application looks for its first screen by the
    // storyboard name "AppTest". The scene marked `initial` is the one that gets made.
    ui::Storyboard::registerScene(
        "AppTest", "root", {.make = [calls] { return std::make_shared<Root>(calls); }, .initial = true});
    auto application = std::make_shared<ui::Application>();
    auto delegate = std::make_shared<Delegate>(calls);
    ui::Application::start(application, delegate, {.mainStoryboard = "AppTest"});
    application->enterForeground();  // already in front: nothing
    application->enterBackground();
    // Already in the background, so this adds nothing: the expected list holds one resign and
    // background pair.
    application->enterBackground();
    EXPECT_EQ(application->state(), ui::ApplicationState::Background);
    application->enterForeground();
    // Termination from the front goes straight to `willTerminate`, without resigning or entering
    // the background first. The call to enter the foreground after it is ignored, so the list ends
    // there.
    application->terminate();
    application->enterForeground();
    // For each step the delegate's entry stands before the notification of the same step. Leaving
    // and returning are two steps each: resign then background, and foreground then active.
    const std::vector<std::string> expected = {
        "willFinish", "didFinish", "note:UIApplicationDidFinishLaunchingNotification",
        // The main storyboard's screen loads only once the launch is done.
        "root.viewDidLoad", "root.didAppear", "didBecomeActive",
        "note:UIApplicationDidBecomeActiveNotification", "willResignActive",
        "note:UIApplicationWillResignActiveNotification", "didEnterBackground",
        "note:UIApplicationDidEnterBackgroundNotification", "willEnterForeground",
        "note:UIApplicationWillEnterForegroundNotification", "didBecomeActive",
        "note:UIApplicationDidBecomeActiveNotification", "willTerminate",
        "note:UIApplicationWillTerminateNotification"};
    EXPECT_EQ(*calls, expected);
    EXPECT_TRUE(application->isTerminated());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(ui::Application::keyWindow()->rootViewController()->storyboard()->name(), "AppTest");
}

TEST(UiApplication, DeliveriesReachWhatTheDelegateImplements) {
    ui::test::Harness h;
    auto calls = std::make_shared<std::vector<std::string>>();
    auto application = std::make_shared<ui::Application>();
    // Implements both ways of opening an address, so the system version alone decides which is
    // used. Local notifications and user activities are not named, which the checks below rely on.
    auto both = std::make_shared<Delegate>(
        calls, std::vector<std::string>{
                   "application:openURL:options:", "application:openURL:sourceApplication:annotation:",
                   "application:performActionForShortcutItem:completionHandler:"});
    // Launch options are delivered after the launch.
    ui::Application::start(
        application, both,
        {.options = {.url = "orbelinradio://open/1", .shortcutItem = ui::ShortcutItem{.type = "t"}}});
    // The calls of the launch itself come first in the list, so only the last two entries are
    // compared: the address, then the shortcut.
    EXPECT_EQ(std::vector(calls->end() - 2, calls->end()),
              (std::vector<std::string>{"openURL orbelinradio://open/1", "shortcut t"}));
    calls->clear();

    {
        // An older system takes the legacy operation.
        auto device = ui::Device::phone();
        device.systemVersion = "8.4";
        // Holds for this block only: the version checks after it see the harness's own device
        // again.
        ui::Device::Scoped older(device);
        EXPECT_TRUE(application->deliverOpenURL("x://a", {.sourceApplication = "mail"}));
        EXPECT_FALSE(ui::Device::systemVersionAtLeast(9));
    }
    // The minor version counts as well. The device reports 10.3, so 10.3 is reached and 10.4 is
    // not.
    EXPECT_TRUE(ui::Device::systemVersionAtLeast(10, 3));
    EXPECT_FALSE(ui::Device::systemVersionAtLeast(10, 4));
    EXPECT_FALSE(application->deliverUserActivity({.activityType = ui::UserActivity::kTypeBrowsingWeb}));
    // No such selector was named, so the notification is dropped without an error and "unheard" is
    // missing from the list below.
    application->deliverLocalNotification({.alertBody = "unheard"});
    bool handled = false;
    application->deliverShortcut({.type = "s"}, [&](bool answer) { handled = answer; });
    EXPECT_TRUE(handled);
    EXPECT_EQ(*calls, (std::vector<std::string>{"openURL legacy x://a from mail", "shortcut s"}));
}

// An application that is its own first responder, so remote control events end up in its
// `subtypes`.
class Player : public ui::Application {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceived(const ui::RemoteControlEvent& event) override {
        subtypes.push_back(event.subtype);
    }
    std::vector<int> subtypes;
};

TEST(UiApplication, RemoteControlEventsAndSmallServices) {
    ui::test::Harness h;
    auto player = std::make_shared<Player>();
    ui::Application::start(player, std::make_shared<ui::AppDelegate>());
    // Sent before the application asked for such events, so it is not passed on. Only the toggle
    // sent after `beginReceivingRemoteControlEvents` is recorded, as 103.
    player->deliverRemoteControl({.subtype = ui::RemoteControlEvent::Play});
    player->beginReceivingRemoteControlEvents();
    player->deliverRemoteControl({.subtype = ui::RemoteControlEvent::TogglePlayPause});
    EXPECT_EQ(player->subtypes, std::vector<int>{103});
    EXPECT_TRUE(player->becomeFirstResponder());
    // A plain delegate does not offer to become first responder and is refused, unlike the player,
    // which overrides `canBecomeFirstResponder`.
    EXPECT_FALSE(ui::AppDelegate().becomeFirstResponder());

    const auto first = player->beginBackgroundTask();
    const auto second = player->beginBackgroundTask();
    EXPECT_NE(first, ui::Application::kInvalidBackgroundTask);
    EXPECT_NE(first, second);
    player->endBackgroundTask(first);
    // Ending the same task twice must count once. Two were begun, so one is left, and the second
    // is not ended by mistake.
    player->endBackgroundTask(first);
    EXPECT_EQ(player->backgroundTaskCount(), 1u);
    // Nothing opens addresses until the executable installs an opener.
    EXPECT_FALSE(player->openURL("https://example.org"));
}

TEST(UiApplication, ApplicationMainRunsUntilSigtermTakesTheTerminationPath) {
    auto calls = std::make_shared<std::vector<std::string>>();
    // ApplicationMain does not return until the application terminates, so the delegate has to
    // bring about the end itself.
    class Raising : public Delegate {
    public:
        using Delegate::Delegate;
        void applicationDidBecomeActive(ui::Application& application) override {
            Delegate::applicationDidBecomeActive(application);
            // Queued rather than raised on the spot, so the signal comes when the main queue is
            // next served, after the activation callback has returned.
            platform::Queue::main().async([] { std::raise(SIGTERM); });
        }
    };
    // Built like the arguments of a real main: a writable array, since `argv` takes `char*`, and a
    // null pointer after the last one.
    char name[] = "app";
    char* argv[] = {name, nullptr};
    const int status = ui::ApplicationMain(
        1, argv, [] { return std::make_shared<ui::Application>(); },
        [calls] { return std::make_shared<Raising>(calls); });
    EXPECT_EQ(status, 0);
    // The signal leads to `willTerminate` directly, with no resign or background call before it,
    // just as `terminate` does.
    EXPECT_EQ(*calls,
              (std::vector<std::string>{"willFinish", "didFinish", "didBecomeActive", "willTerminate"}));
    EXPECT_EQ(ui::Application::shared()->arguments(), std::vector<std::string>{"app"});
    // The shared application is still there after ApplicationMain has returned, as the check above
    // shows. This test has no harness, so it lets the application go itself.
    ui::Application::release();
}

TEST(UiApplication, RootScreensLieBelowTheStatusBarUnlessItIsHidden) {
    ui::test::Harness h;
    auto root = std::make_shared<ui::ViewController>();
    h.window()->setRootViewController(root);
    // No application yet: the status bar shows.
    EXPECT_EQ(root->view()->frame(), (ui::Rect{0, 20, 375, 647}));
    auto application = std::make_shared<ui::Application>();
    ui::Application::start(application,
                           std::make_shared<Delegate>(std::make_shared<std::vector<std::string>>()));
    EXPECT_EQ(application->statusBarStyle(), ui::StatusBarStyle::Default);
    // Hiding the bar gives its 20 points back: the root grows from 647 to 667 high and starts at y
    // 0. The root's frame is read after `settle`, so that the layout has run.
    application->setStatusBarHidden(true);
    h.settle();
    EXPECT_EQ(ui::Screen::main().applicationFrame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_EQ(root->view()->frame(), (ui::Rect{0, 0, 375, 667}));
    application->setStatusBarHidden(false);
    h.settle();
    EXPECT_EQ(root->view()->frame(), (ui::Rect{0, 20, 375, 647}));

    // A root screen that wants a full screen layout lies under the status bar too, at every size.
    auto full = std::make_shared<ui::ViewController>();
    full->setWantsFullScreenLayout(true);
    auto overlay = std::make_shared<ui::Window>(ui::Window::Level::Presenter);
    overlay->setRootViewController(full);
    overlay->makeVisible();
    EXPECT_EQ(full->view()->frame(), (ui::Rect{0, 0, 375, 667}));
    // Turned to landscape, the window must still be filled from y 0. An inset worked out again on
    // resizing would show up here as a 20 point offset.
    overlay->setFrame({0, 0, 667, 375});
    h.settle();
    EXPECT_EQ(full->view()->frame(), (ui::Rect{0, 0, 667, 375}));
}

TEST(UiDevice, OrientationChangesArePostedAroundTheChange) {
    ui::test::Harness h{ui::Device::tablet()};
    EXPECT_EQ(ui::Screen::main().bounds(), (ui::Rect{0, 0, 768, 1024}));
    EXPECT_EQ(ui::Device::current().idiom, ui::Idiom::Pad);
    std::vector<std::string> seen;
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, const char* word) {
        // `seen` is captured by reference and must outlive the observers. `word` is a copied
        // pointer to a string literal, which stays valid after `observe` returns.
        return centre.addObserver(name, [&seen, word](const platform::Notification& note) {
            seen.push_back(
                std::string(word) + " " +
                std::to_string(note.userInfo[platform::kApplicationOrientationUserInfoKey].get<int>()) +
                " now " + std::to_string(static_cast<int>(ui::Device::current().orientation)));
        });
    };
    auto will = observe(platform::kApplicationWillChangeStatusBarOrientationNotification, "will");
    auto did = observe(platform::kApplicationDidChangeStatusBarOrientationNotification, "did");
    ui::Device::setInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // The orientation is already this one, so nothing is posted and `seen` keeps two entries, not
    // four.
    ui::Device::setInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // The first notification carries the new orientation, 4, while the device still says 1. The
    // second carries the old one, 1, when the device already says 4.
    EXPECT_EQ(seen, (std::vector<std::string>{"will 4 now 1", "did 1 now 4"}));
}

}  // namespace
