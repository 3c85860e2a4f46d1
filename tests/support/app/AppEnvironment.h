#pragma once
// The world a screen test runs in: a home, settings, a notification centre and a virtual clock of the
// test's own, and a fake or a fresh instance behind every shared instance the screens reach, all put
// back when it ends. A test names only what it changes.
//
//     class HomeScreenTest : public ::testing::Test, protected app::test::AppEnvironment {
//     protected:
//         HomeScreenTest() : AppEnvironment(ui::Device::tablet()) {}
//     };
//     TEST_F(HomeScreenTest, ...) {
//         harness().launch("Main");
//         network().set(platform::NetworkStatus::NotReachable);
//         harness().advance(0.3);
//         EXPECT_EQ(callLog().names("analytics"), ...);
//     }
//
// or, as a member, `app::test::AppEnvironment env;`.
//
// Set up in this order:
// - a temporary home: HOME, the XDG data, cache and config folders and XDG_RUNTIME_DIR in a folder of
//   its own (ZKX_HOME unset, so platform::Paths answers the XDG folders), and the locale en_US;
// - the settings stores, kept in the home's preferences folder (ScopedSettingsForTesting), with the
//   tutorial stored as seen, so that the first start shows the main screen rather than the onboarding;
// - every shared-instance slot emptied (platform::ScopedSharedInstances), so that the first use in the
//   test makes a fresh instance in the test's home, settings and clock. The web-service clients made
//   this way talk to the deployment's hosts: a test that lets a screen reach the service points it at
//   a loopback server (tests/support/WebServiceTestSupport.h);
// - a fresh default notification centre, before any window or controller observes it;
// - the device and a key window on a virtual clock (ui::test::Harness);
// - fakes: an empty user-notification centre, a network state the test sets (reachable over Wi-Fi),
//   a hand-stepped audio sink, a new audio session, a location manager whose positions the test
//   delivers, the outside SDKs' recording stand-ins on a call log of their own, and a URL opener in
//   dry-run mode (it records what it would open);
// - no pause of the interstitials installed (kit/InterstitialPause.h): what a launch installs goes
//   at the end;
// - the view kit's scenes and nibs registered (kit/KitScenes.h).
// At the end, once the queues have run dry, the instances made during the test and then the fakes go,
// the last made first, while the harness, the notification centre, the settings and the home are still
// in place; the rest is torn down in the reverse order of the set-up, and the slots get back what they
// held before. The alarm kept in memory and the appearance defaults are forgotten at both ends.
//
// The browsing screens' tests build on it with ScreensEnvironment.h, the shell's with
// ShellEnvironment.h.
//
// One at a time (the harness installs the process clock and the device). Main thread only. The
// constructor throws std::system_error when the temporary folder cannot be made.

#include <filesystem>
#include <memory>
#include <string>

#include "ZKXDataProvider/ZKXLocationManager.h"
#include "kit/InterstitialPause.h"
#include "platform/audio/AudioSession.h"
#include "platform/network/NetworkState.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/CallLog.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/Paths.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "platform/testing/ScopedSharedInstances.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"
#include "tests/support/FakeLocationProvider.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/OfflineNetwork.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace app::test {

// Whether an environment registers the application's defaults (ZKUDefaults::registerAppDefaults())
// as the launch does, or leaves them to the test (or to the launch it tests).
enum class Defaults { Registered, NotRegistered };

class AppEnvironment {
public:
    explicit AppEnvironment(ui::Device device = ui::Device::phone());
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    ui::test::Harness& harness() { return harness_; }
    platform::VirtualClock& clock() { return harness_.clock(); }
    // The home folder (HOME); the XDG folders lie below it.
    std::filesystem::path home() const { return root_ / "home"; }

    zkxtest::FakeNetworkState& network() { return *network_; }
    platform::audio::ManualSink& audioSink() { return *audioSink_; }
    zkxtest::FakeLocationProviders& locationProviders() { return locationProviders_; }
    sdk::CallLog& callLog() { return callLog_.instance(); }
    sdk::Sdks& sdks() { return sdks_.instance(); }
    // The opener in dry-run mode: opened() holds what the screens asked to open.
    platform::UrlOpener& urlOpener() { return urlOpener_.instance(); }
    platform::UserNotificationCenter& userNotifications() { return userNotifications_.instance(); }

    // Starts the shared application (`application`, or a plain one, with a plain delegate), then
    // makes `root`, when given, the root of the harness's window. Nothing has settled yet: the test
    // settles, or moves the clock, when it is ready.
    void startApplication(std::shared_ptr<ui::ViewController> root = nullptr,
                          std::shared_ptr<ui::Application> application = std::make_shared<ui::Application>());

private:
    // Makes `folder` (mode 0700, as XDG asks of the runtime folder) and answers it as a text.
    static std::string madeFolder(const std::filesystem::path& folder);

    zkxtest::TempDir root_;
    zkxtest::ScopedEnv zkxHome_{"ZKX_HOME", nullptr};
    zkxtest::ScopedEnv home_{"HOME", madeFolder(root_ / "home").c_str()};
    zkxtest::ScopedEnv dataHome_{"XDG_DATA_HOME", (home() / ".local/share").c_str()};
    zkxtest::ScopedEnv cacheHome_{"XDG_CACHE_HOME", (home() / ".cache").c_str()};
    zkxtest::ScopedEnv configHome_{"XDG_CONFIG_HOME", (home() / ".config").c_str()};
    zkxtest::ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", madeFolder(root_ / "runtime").c_str()};
    zkxtest::ScopedEnv lcAll_{"LC_ALL", nullptr};
    zkxtest::ScopedEnv lcMessages_{"LC_MESSAGES", nullptr};
    zkxtest::ScopedEnv lang_{"LANG", "en_US.UTF-8"};
    zkxtest::OfflineNetwork offline_;

    platform::ScopedSettingsForTesting settings_{platform::Paths::preferences()};
    platform::ScopedSharedInstances sharedInstances_;
    platform::NotificationCenter::ScopedDefaultCenterForTesting notifications_;
    ui::test::Harness harness_;
    // What fills the slots from here on goes before the harness.
    platform::ScopedSharedInstances::Mark harnessMade_ = platform::ScopedSharedInstances::mark();

    platform::UserNotificationCenter::ScopedReplacementForTesting userNotifications_;
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting useNetwork_{network_};
    std::shared_ptr<platform::audio::ManualSink> audioSink_ = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useAudioSink_{audioSink_};
    platform::audio::AudioSession::ScopedSharedInstanceForTesting audioSession_;
    zkxtest::FakeLocationProviders locationProviders_;
    ZKXLocationManager::ScopedSharedManagerForTesting location_{
        ZKXLocationManager::create(locationProviders_.factory())};
    sdk::CallLog::ScopedSharedForTesting callLog_{std::make_shared<sdk::CallLog>(sdk::CallLog::Keep::Calls)};
    sdk::Sdks::ScopedSharedForTesting sdks_{sdk::Sdks::recording(sdk::CallLog::shared())};
    platform::UrlOpener::ScopedSharedForTesting urlOpener_{std::make_shared<platform::UrlOpener>(
        platform::UrlOpener::defaultSchemes(), platform::UrlOpener::Mode::DryRun)};

    kit::InterstitialPause::ScopedForTesting interstitialPause_{{}};
};

}  // namespace app::test
