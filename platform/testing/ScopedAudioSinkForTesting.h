#pragma once
// Makes every AudioOutput started during its life play to one sink the test
// holds (a ManualSink to step by hand, a NullSink, ...), or use one sink
// description, and restores the earlier choice afterwards. Test code only;
// construct and destroy on the test's thread.

#include <memory>
#include <string>

#include "platform/audio/AudioSink.h"

namespace platform::audio {

class ScopedAudioSinkForTesting {
public:
    explicit ScopedAudioSinkForTesting(std::shared_ptr<AudioSink> sink);
    explicit ScopedAudioSinkForTesting(std::string description);
    ~ScopedAudioSinkForTesting();
    ScopedAudioSinkForTesting(const ScopedAudioSinkForTesting&) = delete;
    ScopedAudioSinkForTesting& operator=(const ScopedAudioSinkForTesting&) = delete;

private:
    std::shared_ptr<AudioSink> oldSink_;
    std::string oldDescription_;
    bool setDescription_ = false;
};

}  // namespace platform::audio
