#pragma once
// The process's audio session: how its sound mixes with other programs', the
// interruptions that take the output away (a call, another program's alarm),
// the hint that other audio should be silenced, and the output route.
//
// The desktop has no such service, so this is a stand-in that keeps the
// settings it is given and turns what a driver reports into the session's
// events: a test (or a bridge to the sound server) calls beginInterruption(),
// endInterruption(), setSecondaryAudioShouldBeSilenced() and setRoute().
//
//   auto& session = platform::audio::AudioSession::sharedInstance();
//   session.setCategory(AudioSession::kCategoryPlayAndRecord, AudioSession::kOptionMixWithOthers);
//   session.initializeLegacy([](AudioSession::InterruptionState state) { ... });  // main queue
//   auto token = NotificationCenter::defaultCenter().addObserver(AudioSession::kRouteChangeNotification,
//   ...); session.setActive(true);
//
// Events: the interruption listener is called on the main queue; the hint and
// route notifications are posted on the default notification centre on the
// thread that reports them (as the phone posts them on a thread of its own).
// Threads: any; one lock guards the state. Nothing throws but std::bad_alloc.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/SharedInstance.h"

namespace platform::audio {

class AudioSession {
public:
    // Categories and their option bits.
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr std::uint32_t kOptionMixWithOthers = 1;
    static constexpr std::uint32_t kOptionAllowBluetooth = 4;

    // Output port types.
    static constexpr const char* kPortBuiltInSpeaker = "Speaker";
    static constexpr const char* kPortHeadphones = "Headphones";
    static constexpr const char* kPortBluetoothA2DP = "BluetoothA2DPOutput";
    static constexpr const char* kPortLineOut = "LineOut";
    static constexpr const char* kPortCarAudio = "CarAudio";
    static constexpr const char* kPortAirPlay = "AirPlay";

    // Notifications, posted without an object.
    static constexpr const char* kRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
    static constexpr const char* kSilenceSecondaryAudioHintNotification =
        "AVAudioSessionSilenceSecondaryAudioHintNotification";

    // The legacy interface's interruption states.
    enum InterruptionState : std::uint32_t { kEndInterruption = 0, kBeginInterruption = 1 };
    using InterruptionListener = std::function<void(InterruptionState state)>;

    static AudioSession& sharedInstance();
    // Tests install a new session (the state of a session never used) for a scope.
    using ScopedSharedInstanceForTesting = SharedInstance<AudioSession>::ScopedReplacement;

    AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Session settings.
    std::optional<Error> setCategory(const std::string& category, std::uint32_t options);
    std::string category() const;
    std::uint32_t categoryOptions() const;
    std::optional<Error> setActive(bool active);
    bool isActive() const;
    bool secondaryAudioShouldBeSilencedHint() const;
    // The output ports of the current route, first one first.
    std::vector<std::string> currentRouteOutputs() const;

    // The legacy interface: one interruption listener and its properties
    // (four-letter codes, such as "acat" = "medi").
    void initializeLegacy(InterruptionListener listener);
    void setLegacyProperty(const std::string& property, const std::string& value);
    std::optional<std::string> legacyProperty(const std::string& property) const;

    // What the driver reports.
    void beginInterruption();
    void endInterruption();
    void setSecondaryAudioShouldBeSilenced(bool silenced);
    void setRoute(std::vector<std::string> outputs);
    // Makes the next setActive(true) fail (a driver that refuses the session).
    void setActivationFailsForTesting(bool fails);

private:
    void callListener(InterruptionState state);

    mutable std::mutex mutex_;
    std::string category_;
    std::uint32_t options_ = 0;
    bool active_ = false;
    bool activationFails_ = false;
    bool silenced_ = false;
    std::vector<std::string> outputs_;
    InterruptionListener listener_;
    std::vector<std::pair<std::string, std::string>> legacyProperties_;
};

}  // namespace platform::audio
