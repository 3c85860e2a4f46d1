/*
 * Sets the output unit to 16-bit stereo when constructed, and turns its start and stop statuses
 * into true or false.
 */
#include "ZKXPlayer/AudioGraph/ZKXGraphPlayer.h"

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

ZKXGraphPlayer::ZKXGraphPlayer(ZKXAudioChunkQueue& queue, double sampleRate)
    : queue_(queue),
      outputAU_("Output AU"),
      streamFormat_(platform::audio::StreamFormat::interleavedInt16(
          sampleRate > 0 ? sampleRate : kDefaultSampleRate, 2)) {
    auto result = outputAU_.setStreamFormat(streamFormat_, ZKXGraphAU::Scope::Input);
    if (result != platform::audio::kNoError) throw ZKXAudioUnitError("AudioUnitSetProperty failed", result);
}

ZKXGraphPlayer::~ZKXGraphPlayer() {
    // Derived members are already gone here, so a derived class whose rendering uses them must
    // stop the output in its own destructor.
    ZKXAudioUnitError::check(outputAU_.stop(), "Stop System");
}

bool ZKXGraphPlayer::start() {
    return ZKXAudioUnitError::check(outputAU_.start(), "Start System");
}

bool ZKXGraphPlayer::stop() {
    return ZKXAudioUnitError::check(outputAU_.stop(), "Stop System");
}
