/*
 * Turns a short description text into unstarted sinks for an output to try in order. A sink
 * installed for testing overrides every description; otherwise the application's setting comes
 * before the environment variable, and that before "auto". The choice is made anew for each call,
 * so a changed setting does not touch sinks already handed out.
 */
#include "platform/audio/AudioSinkFactory.h"

#include <cstdlib>
#include <mutex>

#include "platform/audio/AlsaSink.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PulseSink.h"
#include "platform/audio/WavFileSink.h"

namespace platform::audio {

namespace {

// Shared by all the static methods; an empty description or a null testSink means that none is
// set.
struct State {
    std::mutex mutex;
    std::string description;
    std::shared_ptr<AudioSink> testSink;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::vector<std::shared_ptr<AudioSink>> AudioSinkFactory::candidates(const std::string& description) {
    std::vector<std::shared_ptr<AudioSink>> sinks;
    if (description == "null") {
        sinks.push_back(std::make_shared<NullSink>());
    } else if (description.rfind("wav:", 0) == 0 && description.size() > 4) {
        // A bare "wav:" is 4 characters long and names no file, so it ends with an empty list;
        // "wav:out.wav" gives the path "out.wav".
        sinks.push_back(std::make_shared<WavFileSink>(description.substr(4)));
    } else if (description == "pulse") {
        sinks.push_back(std::make_shared<PulseSink>());
    } else if (description == "alsa") {
        sinks.push_back(std::make_shared<AlsaSink>());
    } else if (description == "auto") {
        sinks.push_back(std::make_shared<PulseSink>());
        sinks.push_back(std::make_shared<AlsaSink>());
    }
    return sinks;
}

std::string AudioSinkFactory::sinkDescription() {
    {
        std::lock_guard lock(state().mutex);
        if (!state().description.empty()) return state().description;
    }
    const char* env = std::getenv("ZKX_AUDIO_SINK");
    // A variable that is set but empty counts as unset.
    if (env && *env) return env;
    return "auto";
}

void AudioSinkFactory::setSinkDescription(std::string description) {
    std::lock_guard lock(state().mutex);
    state().description = std::move(description);
}

std::string AudioSinkFactory::settingDescription() {
    std::lock_guard lock(state().mutex);
    return state().description;
}

std::vector<std::shared_ptr<AudioSink>> AudioSinkFactory::sinksForNewOutput(std::string& description) {
    // Each helper called here takes the non-recursive mutex itself, so it must not be held at this
    // point. The test sink is the same object on every call, unlike the new sinks from
    // candidates().
    if (auto sink = sinkForTesting()) {
        description = sink->name();
        return {sink};
    }
    description = sinkDescription();
    return candidates(description);
}

void AudioSinkFactory::setSinkForTesting(std::shared_ptr<AudioSink> sink) {
    std::lock_guard lock(state().mutex);
    state().testSink = std::move(sink);
}

std::shared_ptr<AudioSink> AudioSinkFactory::sinkForTesting() {
    std::lock_guard lock(state().mutex);
    return state().testSink;
}

}  // namespace platform::audio
