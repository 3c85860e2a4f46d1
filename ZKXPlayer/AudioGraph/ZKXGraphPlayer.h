#pragma once
// The sound end of a stream player: the output unit fed from the queue of
// decoded audio, in the stream format the chain plays (signed 16-bit
// interleaved stereo at the decoder's sample rate).
//
// Threads: construct, start, stop and destroy on the owner's thread; stop joins
// the render thread. start and stop answer false after writing "Error: Start
// System (...)" or "Error: Stop System (...)". The constructor throws
// ZKXAudioUnitError when the output cannot take the format.

#include "ZKXPlayer/AudioGraph/ZKXRemoteIOAU.h"
#include "ZKXPlayer/ZKXAudioChunkQueue.h"
#include "platform/audio/StreamFormat.h"

class ZKXGraphPlayer {
public:
    static constexpr double kDefaultSampleRate = 44100;

    // `queue` (not owned) must outlive the graph; a `sampleRate` of 0 or less
    // (no decoder) plays at 44,100 Hz.
    ZKXGraphPlayer(ZKXAudioChunkQueue& queue, double sampleRate);
    virtual ~ZKXGraphPlayer();
    ZKXGraphPlayer(const ZKXGraphPlayer&) = delete;
    ZKXGraphPlayer& operator=(const ZKXGraphPlayer&) = delete;

    virtual bool start();
    virtual bool stop();

    const platform::audio::StreamFormat& streamFormat() const { return streamFormat_; }

    // The sink the output plays to while it runs ("pulse", "null", ...).
    std::string sinkName() const { return outputAU_.sinkName(); }

protected:
    ZKXAudioChunkQueue& queue_;
    ZKXRemoteIOAU outputAU_;
    platform::audio::StreamFormat streamFormat_;
};
