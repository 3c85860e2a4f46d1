#pragma once
// Converts decoded frames to the format the audio chain plays (16-bit
// interleaved stereo at a fixed rate) with libswresample, using FFmpeg's
// default channel layout for each channel count. When a frame arrives in
// another format than the last (a station that switches its rate or channel
// count in the middle of the stream), the conversion is set up again for the
// new input; the output never changes, so the chain plays on at its rate.
//
// Threads: one thread at a time (the decode queue). The constructor and
// convert/makeChunk throw ZKX::Exception of "ExceptionDomainAudioStreamReader":
// code 6 when the resampler cannot be allocated, 7 when it cannot be
// initialised (also on a format change); std::bad_alloc.

#include <cstdint>
#include <memory>

#include "ZKXPlayer/ZKXAudioChunk.h"
#include "platform/media/ffmpeg/ResampleContext.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

struct AVFrame;

class ZKXAudioResampler {
public:
    struct Pcm {
        std::unique_ptr<uint8_t[]> data;
        uint32_t byteCount = 0;
    };

    ZKXAudioResampler(int inputChannels, AVSampleFormat inputFormat, int inputRate, int outputChannels,
                      AVSampleFormat outputFormat, int outputRate);

    // The frame's samples in the output format; no data when the conversion
    // failed (with a console line) or gave nothing yet.
    Pcm convert(const AVFrame& frame);

    // convert() wrapped in a block with no ICY text; none when convert gave no data.
    std::unique_ptr<ZKXAudioChunk> makeChunk(const AVFrame& frame);

    int outputRate() const noexcept { return outputRate_; }

private:
    void initialize();

    int inputChannels_;
    AVSampleFormat inputFormat_;
    int inputRate_;
    int outputChannels_;
    int outputRate_;
    AVSampleFormat outputFormat_;
    platform::ffmpeg::ResampleContext context_;
};
