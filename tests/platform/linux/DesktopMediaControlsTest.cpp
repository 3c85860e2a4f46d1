#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/linux/DesktopMediaControls.h"
#include "platform/linux/sdbus/SdBusPtr.h"
#include "platform/runloop/RunLoop.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/test/Harness.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

// These tests run on a session bus of their own (dbus-run-session, see tests/CMakeLists.txt), with
// playerctl as the desktop's client.
namespace {

using namespace std::chrono_literals;
using platform::DesktopMediaControls;
using platform::MprisService;
using platform::NowPlayingInfo;
using platform::NowPlayingInfoCenter;
using platform::RemoteCommandCenter;
using Status = MprisService::State::Status;

// The application's remote-control events as they arrive.
class Player : public ui::Application {
public:
    void remoteControlReceived(const ui::RemoteControlEvent& event) override {
        subtypes.push_back(event.subtype);
    }
    std::vector<int> subtypes;
};

// What playerctl prints for `arguments` about the orbelin player, without the final line break.
std::string playerctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"playerctl", "-p", "orbelin"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto run = zkxtest::runProgram(command);
    EXPECT_EQ(run.status, 0) << "playerctl failed: " << run.err;
    while (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run.out;
}

// A client of the test's own on the session bus.
platform::sdbus::BusPtr client() {
    sd_bus* raw = nullptr;
    EXPECT_GE(sd_bus_open_user(&raw), 0);
    return platform::sdbus::BusPtr(raw);
}

// Calls the player's `method` directly, as a client that does not look at the Can* properties.
void callPlayer(const char* method) {
    auto bus = client();
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_call_method(bus.get(), MprisService::kBusName, MprisService::kObjectPath,
                                          "org.mpris.MediaPlayer2.Player", method, &error, nullptr, "");
    EXPECT_GE(result, 0) << method << ": " << (error.message ? error.message : "");
    sd_bus_error_free(&error);
}

// The properties named by the player's PropertiesChanged signals, as a client of the test's own hears
// them.
class ChangeListener {
public:
    ChangeListener() : bus_(client()) {
        EXPECT_GE(sd_bus_match_signal(bus_.get(), nullptr, nullptr, MprisService::kObjectPath,
                                      "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                      &ChangeListener::heard, this),
                  0);
        // The match is in place once the bus has answered it.
        sd_bus_flush(bus_.get());
    }
    // Waits until a change of `property` was heard.
    bool hears(const std::string& property) {
        const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(10s);
        while (!changed_.contains(property)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (sd_bus_process(bus_.get(), nullptr) <= 0) sd_bus_wait(bus_.get(), 100000);
        }
        return true;
    }

private:
    static int heard(sd_bus_message* signal, void* userdata, sd_bus_error*) {
        auto& self = *static_cast<ChangeListener*>(userdata);
        const char* interface = nullptr;
        if (sd_bus_message_read(signal, "s", &interface) < 0) return 0;
        if (sd_bus_message_enter_container(signal, 'a', "{sv}") < 0) return 0;
        while (sd_bus_message_enter_container(signal, 'e', "sv") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(signal, "s", &name) < 0 || sd_bus_message_skip(signal, "v") < 0) return 0;
            self.changed_.insert(name);
            sd_bus_message_exit_container(signal);
        }
        return 0;
    }

    platform::sdbus::BusPtr bus_;
    std::set<std::string> changed_;
};

// A boolean property of the player, read by a client of the test's own; throws when the read fails
// (a wait asks again).
bool playerFlag(const char* property) {
    auto bus = client();
    int value = -1;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result =
        sd_bus_get_property_trivial(bus.get(), MprisService::kBusName, MprisService::kObjectPath,
                                    "org.mpris.MediaPlayer2.Player", property, &error, 'b', &value);
    const std::string why = error.message ? error.message : std::to_string(result);
    sd_bus_error_free(&error);
    if (result < 0) throw std::runtime_error(std::string("reading ") + property + " failed: " + why);
    return value == 1;
}

class DesktopMediaControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        player_ = std::make_shared<Player>();
        ui::Application::start(player_, std::make_shared<ui::AppDelegate>());
        player_->beginReceivingRemoteControlEvents();
        controls_ = DesktopMediaControls::install();
        ASSERT_TRUE(controls_);
    }
    void TearDown() override {
        controls_.reset();
        ui::Application::release();
    }

    // Publishes and lets the bus thread take it.
    void show(std::optional<NowPlayingInfo> info) {
        NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(std::move(info));
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    }
    // Runs the main queue until the application has received `count` events.
    bool receivedEvents(std::size_t count) {
        return platform::RunLoop::runUntil([&] { return player_->subtypes.size() >= count; },
                                           platform::RunLoop::scaledTimeout(10s));
    }

    ui::test::Harness harness_;
    NowPlayingInfoCenter::ScopedDefaultCenterForTesting info_;
    RemoteCommandCenter::ScopedSharedCommandCenterForTesting commands_;
    std::shared_ptr<Player> player_;
    std::shared_ptr<DesktopMediaControls> controls_;
};

TEST_F(DesktopMediaControlsTest, TheDesktopSeesWhatPlaysAndItsCommandsReachTheApplication) {
    EXPECT_EQ(controls_->service().busName(), "org.mpris.MediaPlayer2.orbelin");
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    ChangeListener listener;
    show(NowPlayingInfo{.playbackRate = 1.0,
                        .persistentIdentifier = "990001",
                        .title = "Fixture FM",
                        .albumTitle = "Fixture Song",
                        .artist = "Fixture Artist"});
    EXPECT_EQ(playerctl({"status"}), "Playing");
    // Desktops that follow the player hear of it.
    EXPECT_TRUE(listener.hears("PlaybackStatus"));
    EXPECT_TRUE(listener.hears("Metadata"));
    EXPECT_EQ(playerctl({"metadata", "--format", "{{xesam:title}}|{{xesam:album}}|{{xesam:artist}}"}),
              "Fixture FM|Fixture Song|Fixture Artist");
    EXPECT_NE(playerctl({"metadata", "mpris:trackid"}).find("/org/orbelin/track/990001"), std::string::npos);

    // Paused: the item stays.
    show(NowPlayingInfo{
        .playbackRate = 0.0, .persistentIdentifier = "990001", .title = "Fixture FM", .albumTitle = ""});
    EXPECT_EQ(playerctl({"status"}), "Paused");
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "Fixture FM");

    // Each command as its remote-control event; Stop stops a station as pause does.
    for (const char* command : {"play", "pause", "play-pause", "stop"}) playerctl({command});
    ASSERT_TRUE(receivedEvents(4)) << player_->subtypes.size();
    EXPECT_EQ(player_->subtypes, (std::vector<int>{100, 101, 103, 101}));
}

TEST_F(DesktopMediaControlsTest, NextIsOfferedAndTakenOnlyWhileTheNextTrackCommandIsEnabled) {
    show(NowPlayingInfo{.playbackRate = 1.0, .title = "Fixture FM"});
    auto& next = RemoteCommandCenter::sharedCommandCenter()->nextTrackCommand();
    next.setEnabled(false);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_TRUE(platformtest::waitFor([] { return !playerFlag("CanGoNext"); }));
    // The desktop's client does not offer it; a client that calls it anyway is not heard.
    EXPECT_NE(zkxtest::runProgram({"playerctl", "-p", "orbelin", "next"}).status, 0);
    callPlayer("Next");
    playerctl({"pause"});
    ASSERT_TRUE(receivedEvents(1));
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(player_->subtypes, (std::vector<int>{101})) << "next was taken while disabled";

    next.setEnabled(true);
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    ASSERT_TRUE(platformtest::waitFor([] { return playerFlag("CanGoNext"); }));
    EXPECT_TRUE(playerFlag("CanPlay"));
    EXPECT_FALSE(playerFlag("CanGoPrevious"));
    playerctl({"next"});
    ASSERT_TRUE(receivedEvents(2));
    EXPECT_EQ(player_->subtypes.back(), 104);
}

TEST(DesktopMediaControlsState, FollowsTheInformationAndTheCommands) {
    ui::test::Harness harness;
    RemoteCommandCenter commands;
    commands.pauseCommand().setEnabled(false);
    commands.nextTrackCommand().setEnabled(false);

    // Nothing shown: stopped, without a track.
    for (const auto& info : {std::optional<NowPlayingInfo>(),
                             std::optional(NowPlayingInfo{.playbackRate = 1.0, .albumTitle = ""})}) {
        const auto state = DesktopMediaControls::stateFor(info, commands);
        EXPECT_EQ(state.status, Status::Stopped);
        EXPECT_EQ(state.trackId, MprisService::kNoTrack);
        EXPECT_TRUE(state.canPlay);
        EXPECT_FALSE(state.canPause);
        EXPECT_FALSE(state.canGoNext);
    }

    const auto playing = DesktopMediaControls::stateFor(
        NowPlayingInfo{.playbackRate = 1.0, .persistentIdentifier = "12"}, commands);
    EXPECT_EQ(playing.status, Status::Playing);
    EXPECT_EQ(playing.trackId, "/org/orbelin/track/12");
    // An identifier that is not a path element is cleaned; a title without one gets a track still.
    EXPECT_EQ(
        DesktopMediaControls::stateFor(NowPlayingInfo{.persistentIdentifier = "a/b c-9"}, commands).trackId,
        "/org/orbelin/track/abc9");
    const auto untitled = DesktopMediaControls::stateFor(NowPlayingInfo{.title = "Radio"}, commands);
    EXPECT_EQ(untitled.status, Status::Paused) << "no rate is not playing";
    EXPECT_EQ(untitled.trackId, "/org/orbelin/track/current");

    // Artwork the loader keeps on disk is shown by its file; one it does not have is left out.
    zkxtest::TempDir cache;
    platform::ImageLoader::ScopedSharedForTesting loader(
        std::make_shared<platform::ImageLoader>(platform::ImageLoader::Options{.cacheFolder = cache.path()}));
    const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const auto file = platform::ImageLoader::shared()->fileFor(key);
    ASSERT_TRUE(file);
    std::filesystem::create_directories(file->parent_path());
    std::ofstream(*file) << "png";
    const NowPlayingInfo withArtwork{.title = "Radio", .artwork = ui::Image::loaded(key, {10, 10})};
    EXPECT_EQ(DesktopMediaControls::stateFor(withArtwork, commands).artUrl, "file://" + file->string());
    const NowPlayingInfo missing{.title = "Radio",
                                 .artwork = ui::Image::loaded(std::string(64, 'f'), {10, 10})};
    EXPECT_EQ(DesktopMediaControls::stateFor(missing, commands).artUrl, "");
}

TEST(DesktopMediaControlsWithoutABus, AreOffAndSaySoOnce) {
    zkxtest::ScopedEnv noAddress("DBUS_SESSION_BUS_ADDRESS", nullptr);
    zkxtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    platformtest::CapturedLog log;
    EXPECT_FALSE(DesktopMediaControls::install());
    EXPECT_FALSE(DesktopMediaControls::install());
    const auto text = log.text();
    const std::string said = "the desktop's media controls are off";
    const auto first = text.find(said);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "said once: " << text;
}

}  // namespace
