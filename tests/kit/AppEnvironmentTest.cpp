/*
 * Checks that building an AppEnvironment swaps the process-wide shared instances for fakes or
 * fresh objects, and that its end puts the earlier ones back. The tests look through the same
 * static accessors the screens call, before, inside and after a scoped environment, so the braces
 * around `env` are part of what is tested. Because this state is global, two tests first put
 * settings of their own in place. The last test takes the environment as a fixture's base and
 * follows calls from the accessors into the fakes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "ads/AppRaterManager.h"
#include "ads/SessionManager.h"
#include "kit/InterstitialPause.h"
#include "kit/ZKITasksManager.h"
#include "platform/audio/AudioSinkFactory.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/Localization.h"
#include "services/ZKUSleepManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using namespace std::chrono_literals;
using app::test::AppEnvironment;

// Compares the names only, so neither path has to exist and links are not followed. Against /a/b,
// the path /a/b/c gives "c" and is inside, /a/x gives "../x" and is not, and the folder itself
// gives "." and counts as inside.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto relative = path.lexically_relative(folder);
    // The empty check has to come first, as an empty path has no first element to read. Empty
    // means no relative path exists, for example between an absolute and a relative one.
    return !relative.empty() && *relative.begin() != "..";
}

// One shared instance: a replacement the test installs before the environment, and what the
// accessor the screens call answers.
struct Slot {
    std::string name;
    // The result owns the replacement. As a shared_ptr<void> it still runs the real destructor, so
    // one vector can hold replacements of unrelated types.
    std::function<std::shared_ptr<void>()> install;
    // An address to compare, never to use: it keeps nothing alive.
    std::function<const void*()> current;
};

// T cannot be deduced from a lambda, so callers must name it. Naming the base type also lets
// `make` return a pointer to a derived fake.
template <class T>
Slot slot(std::string name, std::function<std::shared_ptr<T>()> make, std::function<const void*()> current) {
    // The replacement is built inside the lambda, so filling the table changes nothing until
    // install() is called.
    return {
        std::move(name),
        [make] { return std::make_shared<typename platform::SharedInstance<T>::ScopedReplacement>(make()); },
        std::move(current)};
}

// One of each layer the screens link, fakes and fresh-on-first-use instances alike.
std::vector<Slot> slots() {
    // Some accessors answer a reference and others a shared pointer. Each `current` brings its own
    // down to a plain address, so that one loop can compare them all.
    return {
        slot<platform::NotificationCenter>(
            "notification centre", [] { return std::make_shared<platform::NotificationCenter>(); },
            [] { return &platform::NotificationCenter::defaultCenter(); }),
        slot<platform::UserNotificationCenter>(
            "user-notification centre", [] { return std::make_shared<platform::UserNotificationCenter>(); },
            [] { return platform::UserNotificationCenter::current().get(); }),
        slot<platform::NetworkState>(
            "network state", [] { return std::make_shared<zkxtest::FakeNetworkState>(); },
            [] { return platform::NetworkState::current().get(); }),
        slot<platform::audio::AudioSession>(
            "audio session", [] { return std::make_shared<platform::audio::AudioSession>(); },
            [] { return &platform::audio::AudioSession::sharedInstance(); }),
        slot<ui::Localization>(
            "localisation",
            [] { return std::make_shared<ui::Localization>(platform::Paths::resources() / "l10n", "en"); },
            [] { return ui::Localization::shared().get(); }),
        slot<platform::UrlOpener>(
            "URL opener",
            [] {
                return std::make_shared<platform::UrlOpener>(std::vector<std::string>{"https"},
                                                             platform::UrlOpener::Mode::DryRun);
            },
            [] { return platform::UrlOpener::shared().get(); }),
        slot<sdk::CallLog>(
            "SDK call log", [] { return std::make_shared<sdk::CallLog>(); },
            [] { return sdk::CallLog::shared().get(); }),
        slot<ZKXConstraintManager>(
            "constraint manager", [] { return std::make_shared<ZKXConstraintManager>(); },
            [] { return &ZKXConstraintManager::sharedInstance(); }),
        slot<ZKXLocationManager>(
            "location manager",
            [] { return ZKXLocationManager::create(zkxtest::FakeLocationProviders().factory()); },
            [] { return &ZKXLocationManager::sharedManager(); }),
        slot<ZKXAudioSettingsManager>(
            "audio settings", [] { return std::make_shared<ZKXAudioSettingsManager>(); },
            [] { return &ZKXAudioSettingsManager::getInstance(); }),
        slot<ZKUSleepManager>(
            "sleep timer", [] { return std::make_shared<ZKUSleepManager>(); },
            [] { return &ZKUSleepManager::sharedInstance(); }),
        slot<ZKITasksManager>(
            "tasks", [] { return std::make_shared<ZKITasksManager>(); },
            [] { return ZKITasksManager::sharedManager().get(); }),
        slot<AppRaterManager>(
            "rating prompt", [] { return std::make_shared<AppRaterManager>(); },
            [] { return AppRaterManager::sharedInstance().get(); }),
        slot<SessionManager>(
            "sessions", [] { return std::make_shared<SessionManager>(); },
            [] { return SessionManager::sharedManager().get(); }),
    };
}

TEST(AppEnvironment, ReplacesTheSharedInstancesAndPutsTheOriginalsBackAtTheEnd) {
    // The instances in place before, made in a home of this test's own.
    zkxtest::TempDir outerHome;
    // The home comes first because the instances made below may look for their files there. Being
    // declared first, it also goes last.
    zkxtest::ScopedEnv home("ZKX_HOME", outerHome.path().c_str());
    platform::ScopedSettingsForTesting outerSettings;
    const auto table = slots();
    // Holds the test's own replacements until the end of the test, past the environment's life, so
    // the addresses in `before` still belong to living objects when they are compared again.
    std::vector<std::shared_ptr<void>> originals;
    std::vector<const void*> before;
    for (const auto& slot : table) {
        originals.push_back(slot.install());
        // Read straight after the install, so before[i] is the address of the instance this test
        // made for table[i].
        before.push_back(slot.current());
    }

    {
        AppEnvironment env;
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The null check is separate because an accessor that answers nothing would also
            // differ from before[i].
            EXPECT_NE(table[i].current(), before[i]) << table[i].name;
            EXPECT_NE(table[i].current(), nullptr) << table[i].name;
        }
    }

    // Asks for the very same objects, not just for new ones of the same kind.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].current(), before[i]) << table[i].name;
}

TEST(AppEnvironment, WhatTheTestMadeAndWhatItsLaunchInstalledGoAtTheEnd) {
    // Weak pointers, so that the test does not itself keep alive the objects whose end it checks.
    std::weak_ptr<AppRaterManager> rater;
    std::weak_ptr<SessionManager> sessions;
    int pauses = 0;
    {
        AppEnvironment env;
        // The accessor's result is a temporary that ends with the statement; only the weak
        // reference stays.
        rater = AppRaterManager::sharedInstance();
        sessions = SessionManager::sharedManager();
        // Both callbacks add to one counter, which is declared outside the block so that it
        // outlives them should they be kept.
        kit::InterstitialPause::install({[&] { ++pauses; }, [&] { ++pauses; }});
    }
    EXPECT_TRUE(rater.expired());
    EXPECT_TRUE(sessions.expired());
    // Called with no environment in place: a count of 1 or 2 would mean that a callback had
    // outlived the launch that installed it.
    kit::InterstitialPause::pauseInterstitials();
    kit::InterstitialPause::resumeInterstitials();
    EXPECT_EQ(pauses, 0);
}

TEST(AppEnvironment, TimeMovesOnlyWhenTheTestMovesIt) {
    AppEnvironment env;
    const auto start = platform::Clock::current()->now();
    EXPECT_EQ(platform::Clock::current().get(), &env.clock());
    EXPECT_EQ(platform::Clock::current()->wallNow(), platform::VirtualClock::kDefaultWallStart);

    bool fired = false;
    auto call = platform::Queue::main().after(10s, [&] { fired = true; });
    // At 9.5 s the 10 s call is half a second short, and the next 0.5 s lands exactly on its time,
    // which must be enough to fire it. Both steps are exact in binary, so the total below can be
    // compared without a tolerance.
    env.harness().advance(9.5);
    EXPECT_FALSE(fired);
    env.harness().advance(0.5);
    EXPECT_TRUE(fired);
    EXPECT_EQ(platform::Clock::current()->now() - start, platform::Clock::Duration(10s));
}

TEST(AppEnvironment, RunsOnThePhoneOrTheTabletItIsGiven) {
    struct Case {
        ui::Device device;
        ui::Idiom idiom;
        ui::Size screen;
    };
    for (const auto& c : {Case{ui::Device::phone(), ui::Idiom::Phone, {375, 667}},
                          Case{ui::Device::tablet(1024, 768), ui::Idiom::Pad, {1024, 768}}}) {
        // Built inside the loop, so the phone's environment is gone before the tablet's begins.
        AppEnvironment env(c.device);
        EXPECT_EQ(ui::Device::current().idiom, c.idiom);
        EXPECT_EQ(env.harness().window()->bounds().size.width, c.screen.width);
        EXPECT_EQ(env.harness().window()->bounds().size.height, c.screen.height);
    }
}

TEST(AppEnvironment, WhatOneTestKeepsIsGoneForTheNext) {
    // The check between the two environments reads the standard store while neither is in place;
    // it then meets these settings.
    platform::ScopedSettingsForTesting outerSettings;
    std::filesystem::path firstHome;
    {
        AppEnvironment env;
        firstHome = env.home();
        EXPECT_TRUE(isInside(platform::SettingsStore::standard().file(), firstHome));
        // From here the test leaves one trace in each kind of state: a setting, a file, a pending
        // notification, an appearance colour and a logged call.
        platform::SettingsStore::standard().setObject("K_TEST_KEY", "kept");
        // An ofstream does not create missing folders. Without this the write would fail silently,
        // and the later check that the file is absent would prove nothing.
        std::filesystem::create_directories(platform::Paths::documents());
        EXPECT_TRUE(isInside(platform::Paths::documents(), firstHome));
        std::ofstream(platform::Paths::documents() / "left.txt") << "behind";
        // Due in 60 seconds, and the test moves no time, so the request is still pending when the
        // environment ends.
        platform::UserNotificationCenter::current()->addNotificationRequest(
            {.identifier = "left", .body = "behind", .timeInterval = 60});
        ui::Appearance::setColor("Label.textColor", ui::Color{1, 0, 0, 1});
        env.callLog().record("analytics", "left");
    }
    EXPECT_FALSE(std::filesystem::exists(firstHome));
    EXPECT_FALSE(platform::SettingsStore::standard().objectForKey("K_TEST_KEY"));

    AppEnvironment env;
    EXPECT_NE(env.home(), firstHome);
    EXPECT_FALSE(platform::SettingsStore::standard().objectForKey("K_TEST_KEY"));
    // documents() now leads into the second home, so this looks in the new place; the old file
    // went with the first home.
    EXPECT_FALSE(std::filesystem::exists(platform::Paths::documents() / "left.txt"));
    EXPECT_TRUE(platform::UserNotificationCenter::current()->pendingNotificationRequests().empty());
    EXPECT_FALSE(ui::Appearance::color("Label.textColor"));
    EXPECT_TRUE(env.callLog().calls().empty());
}

// As a fixture's base: the fakes are what the shared instances answer.
class AppEnvironmentFixture : public ::testing::Test, protected AppEnvironment {};

TEST_F(AppEnvironmentFixture, TheSharedInstancesAnswerTheFakes) {
    EXPECT_EQ(platform::NetworkState::current().get(), &network());
    // Set through the fake and read back through the shared accessor, which shows that both reach
    // one state.
    network().set(platform::NetworkStatus::NotReachable);
    EXPECT_EQ(platform::NetworkState::current()->status(), platform::NetworkStatus::NotReachable);

    EXPECT_EQ(platform::audio::AudioSinkFactory::sinkForTesting().get(), &audioSink());

    auto outcome = platform::UrlOpener::shared()->open("https://example.com/page");
    EXPECT_TRUE(outcome.opened);
    // An assertion that stops the test, because the next line reads the first entry. The address
    // is the last element of that entry.
    ASSERT_EQ(urlOpener().opened().size(), 1u);
    EXPECT_EQ(urlOpener().opened()[0].back(), "https://example.com/page");

    sdk::Sdks::shared()->analytics->setDispatchInterval(30);
    EXPECT_EQ(callLog().names("analytics"), std::vector<std::string>{"setDispatchInterval"});

    // Updates are started before a position is delivered, and deliver() must report success before
    // the latitude means anything.
    ZKXLocationManager::sharedManager().startUpdateLocation();
    ASSERT_TRUE(locationProviders().deliver({{48.85, 2.35, 10}}));
    EXPECT_FLOAT_EQ(ZKXLocationManager::sharedManager().latitude(), 48.85f);

    EXPECT_EQ(platform::UserNotificationCenter::current().get(), &userNotifications());
}

}  // namespace
