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
// Set up in this order, and torn down in the reverse one after the queues have run dry:
// - a temporary home: HOME, the XDG data, cache and config folders and XDG_RUNTIME_DIR in a folder of
//   its own (ZKX_HOME unset, so platform::Paths answers the XDG folders), and the locale en_US;
// - the settings stores, kept in the home's preferences folder (ScopedSettingsForTesting), with the
//   tutorial stored as seen, so that the first start shows the main screen rather than the onboarding;
// - a fresh default notification centre, before any window or controller observes it;
// - the device and a key window on a virtual clock (ui::test::Harness);
// - fakes: an empty user-notification centre, a network state the test sets (reachable over Wi-Fi),
//   a hand-stepped audio sink, a new audio session, a location manager whose positions the test
//   delivers, the outside SDKs' recording stand-ins on a call log of their own, and a URL opener in
//   dry-run mode (it records what it would open);
// - every other shared instance of the libraries the screens link emptied, so that the first use in
//   the test makes a fresh one in the test's home, settings and clock; the one made is dropped at the
//   end. The web-service clients made this way talk to the deployment's hosts: a test that lets a
//   screen reach the service points it at a loopback server (tests/support/WebServiceTestSupport.h).
// The alarm kept in memory and the appearance defaults are forgotten at both ends.
//
// One at a time (the harness installs the process clock and the device). Main thread only. The
// constructor throws std::system_error when the temporary folder cannot be made.

#include <filesystem>
#include <memory>
#include <string>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/api/ZKXDataProviderSettingsItem.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXPlayer/Network/RequestSettingsManager.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "ads/AdServicesManager.h"
#include "ads/CacheManager.h"
#include "kit/ZKIPopUpManager.h"
#include "kit/ZKIReachabilityManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedInstance.h"
#include "platform/audio/AudioSession.h"
#include "platform/network/NetworkState.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/CallLog.h"
#include "platform/sdk/Sdks.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/NowPlayingInfoCenter.h"
#include "platform/services/RemoteCommandCenter.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/Paths.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/test/Harness.h"
#include "services/ZKUAppSettingsManager.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUEntitiesManager.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUMetaInfoEngine.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "services/ZKUSearchManager.h"
#include "services/ZKUSleepManager.h"
#include "services/ZKUSynchronizeManager.h"
#include "services/ZKXAppEventsManager.h"
#include "services/ZKXItunesTopsDataProvider.h"
#include "services/ZKXOBTopsDataProvider.h"
#include "tests/support/FakeLocationProvider.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/OfflineNetwork.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace app::test {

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

private:
    // Empties the slots of T... for its life, so that the first use makes a new instance; puts the
    // earlier ones back at the end, in reverse order.
    template <class... T>
    struct FreshOnFirstUse : platform::SharedInstance<T>::ScopedReplacement... {
        FreshOnFirstUse() : platform::SharedInstance<T>::ScopedReplacement(nullptr)... {}
    };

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
    platform::NotificationCenter::ScopedDefaultCenterForTesting notifications_;
    ui::test::Harness harness_;

    platform::UserNotificationCenter::ScopedReplacementForTesting userNotifications_;
    std::shared_ptr<zkxtest::FakeNetworkState> network_ = std::make_shared<zkxtest::FakeNetworkState>();
    platform::ScopedNetworkStateForTesting useNetwork_{network_};
    std::shared_ptr<platform::audio::ManualSink> audioSink_ = std::make_shared<platform::audio::ManualSink>();
    platform::audio::ScopedAudioSinkForTesting useAudioSink_{audioSink_};
    platform::audio::AudioSession::ScopedSharedInstanceForTesting audioSession_;
    zkxtest::FakeLocationProviders locationProviders_;
    ZKXLocationManager::ScopedSharedManagerForTesting location_{
        ZKXLocationManager::create(locationProviders_.factory())};
    sdk::CallLog::ScopedSharedForTesting callLog_;
    sdk::Sdks::ScopedSharedForTesting sdks_{sdk::Sdks::recording(sdk::CallLog::shared())};
    platform::UrlOpener::ScopedSharedForTesting urlOpener_{std::make_shared<platform::UrlOpener>(
        platform::UrlOpener::defaultSchemes(), platform::UrlOpener::Mode::DryRun)};

    // Lowest layer first, so that the services go first at the end.
    FreshOnFirstUse<ui::Localization, platform::ImageLoader, platform::NowPlayingInfoCenter,
                    platform::RemoteCommandCenter, ZKXDateFormatter, ZKXConstraintManager,
                    ZKXDataProviderSettings, ZKXDatabaseWrapper, ZKXAPIorbelinAPIManager,
                    ZKX::Network::RequestSettingsManager, ZKXAudioSettingsManager, ZKUAppSettingsManager,
                    ZKUDeviceServicesManager, ZKUEntitiesManager, ZKUFavoritesManager, ZKULoginManager,
                    ZKUMetaInfoEngine, ZKUOperationManager, ZKUPodcastsDataProvider, ZKUSearchManager,
                    ZKUSleepManager, ZKUSynchronizeManager, ZKXAppEventsManager, ZKXItunesTopsDataProvider,
                    ZKXOBTopsDataProvider, ZKITasksManager, ZKIReachabilityManager, ZKIPopUpManager,
                    AdServicesManager, CacheManager>
        fresh_;
};

}  // namespace app::test
