/*
 * Saves AudioSinkFactory's test sink, installs a replacement and puts the saved one back at the
 * end, so nested guards must end in reverse order.
 */
#include "platform/testing/ScopedAudioSinkForTesting.h"

#include "platform/audio/AudioSinkFactory.h"

namespace platform::audio {

ScopedAudioSinkForTesting::ScopedAudioSinkForTesting(std::shared_ptr<AudioSink> sink)
    : oldSink_(AudioSinkFactory::sinkForTesting()) {
    AudioSinkFactory::setSinkForTesting(std::move(sink));
}

ScopedAudioSinkForTesting::ScopedAudioSinkForTesting(std::string description)
    : oldSink_(AudioSinkFactory::sinkForTesting()),
      oldDescription_(AudioSinkFactory::settingDescription()),
      setDescription_(true) {
    AudioSinkFactory::setSinkForTesting(nullptr);
    AudioSinkFactory::setSinkDescription(std::move(description));
}

ScopedAudioSinkForTesting::~ScopedAudioSinkForTesting() {
    AudioSinkFactory::setSinkForTesting(oldSink_);
    // A guard made from a sink never saved the description, so restoring here would overwrite the
    // setting with an empty text.
    if (setDescription_) AudioSinkFactory::setSinkDescription(oldDescription_);
}

}  // namespace platform::audio
