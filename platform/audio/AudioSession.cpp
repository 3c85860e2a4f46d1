/*
 * Stores the session's settings behind one mutex and turns reported changes into events. Settings
 * are only recorded and read back. Interruptions go to the single listener through the main queue,
 * while hint and route changes are stored first and then posted as notifications. Each event
 * leaves after the mutex is released, so its receiver can call back into the session.
 */
#include "platform/audio/AudioSession.h"

#include <algorithm>

#include "platform/Utils.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Queue.h"

namespace platform::audio {

namespace {
constexpr const char* kErrorDomain = "NSOSStatusErrorDomain";
// The driver's "cannot start playing" status.
constexpr long kCannotStartPlaying = 0x21706c61;  // '!pla'
}  // namespace

// Starts with one output, so the route is not empty before the first setRoute().
AudioSession::AudioSession() : outputs_{kPortBuiltInSpeaker} {}

AudioSession& AudioSession::sharedInstance() {
    return *SharedInstance<AudioSession>::get([] { return std::make_shared<AudioSession>(); });
}

std::optional<Error> AudioSession::setCategory(const std::string& category, std::uint32_t options) {
    std::lock_guard lock(mutex_);
    category_ = category;
    options_ = options;
    return std::nullopt;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

std::uint32_t AudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

std::optional<Error> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    // A refused activation leaves active_ as it was; deactivating never fails.
    if (active && activationFails_)
        return Utils::errorWithDomain(kErrorDomain, kCannotStartPlaying, "The session cannot be activated.");
    active_ = active;
    return std::nullopt;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::secondaryAudioShouldBeSilencedHint() const {
    std::lock_guard lock(mutex_);
    return silenced_;
}

std::vector<std::string> AudioSession::currentRouteOutputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void AudioSession::initializeLegacy(InterruptionListener listener) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier listener, and an empty function turns the calls off. An interruption
    // already queued still reaches the old listener, since it holds its own copy.
    listener_ = std::move(listener);
}

void AudioSession::setLegacyProperty(const std::string& property, const std::string& value) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(legacyProperties_.begin(), legacyProperties_.end(),
                           [&](const auto& entry) { return entry.first == property; });
    // Overwriting in place keeps one entry per property: setting "acat" twice leaves a single pair
    // with the later value.
    if (it != legacyProperties_.end())
        it->second = value;
    else
        legacyProperties_.emplace_back(property, value);
}

std::optional<std::string> AudioSession::legacyProperty(const std::string& property) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : legacyProperties_)
        if (key == property) return value;
    // Sets a property that was never stored apart from one stored as empty text.
    return std::nullopt;
}

void AudioSession::callListener(InterruptionState state) {
    InterruptionListener listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    if (listener) Queue::main().async([listener, state] { listener(state); });
}

void AudioSession::beginInterruption() {
    callListener(kBeginInterruption);
}

void AudioSession::endInterruption() {
    callListener(kEndInterruption);
}

void AudioSession::setSecondaryAudioShouldBeSilenced(bool silenced) {
    {
        std::lock_guard lock(mutex_);
        silenced_ = silenced;
    }
    // Posted even when the value did not change. The mutex is not recursive, so an observer that
    // reads the hint on this thread would deadlock if it were still held.
    NotificationCenter::defaultCenter().post(kSilenceSecondaryAudioHintNotification);
}

void AudioSession::setRoute(std::vector<std::string> outputs) {
    {
        std::lock_guard lock(mutex_);
        outputs_ = std::move(outputs);
    }
    NotificationCenter::defaultCenter().post(kRouteChangeNotification);
}

void AudioSession::setActivationFailsForTesting(bool fails) {
    std::lock_guard lock(mutex_);
    // A failed activation does not clear the flag: setActive(true) keeps failing until this is
    // called with false.
    activationFails_ = fails;
}

}  // namespace platform::audio
