#pragma once
// Chooses the sinks that an AudioOutput tries when it starts, from a short
// description text:
//   "null"      the paced null sink
//   "wav:FILE"  a WAV file
//   "pulse"     the sound server
//   "alsa"      ALSA's default device
//   "auto"      the sound server, else ALSA
// The description in force is the one the application set from its settings
// (setSinkDescription), else $ZKX_AUDIO_SINK (for tools and tests), else "auto".
// When none of the chosen sinks answers, the output plays to the null sink.
//
// Thread-safe; nothing throws.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSink.h"

namespace platform::audio {

class AudioSinkFactory {
public:
    // The sinks for `description`, in the order to try them; empty for a text
    // that names no sink.
    static std::vector<std::shared_ptr<AudioSink>> candidates(const std::string& description);

    // The description in force (see above).
    static std::string sinkDescription();

    // Sets the description from the application's settings; the empty text
    // goes back to $ZKX_AUDIO_SINK or "auto". Outputs started later use it.
    static void setSinkDescription(std::string description);
    // The text last given to setSinkDescription (empty when none).
    static std::string settingDescription();

    // What an output starting now tries: the test's sink when one is installed,
    // else candidates(sinkDescription()). `description` receives the text used.
    static std::vector<std::shared_ptr<AudioSink>> sinksForNewOutput(std::string& description);

    // While set, every output that starts plays to `sink` (nullptr to clear).
    // Use ScopedAudioSinkForTesting.
    static void setSinkForTesting(std::shared_ptr<AudioSink> sink);
    static std::shared_ptr<AudioSink> sinkForTesting();
};

}  // namespace platform::audio
