/*
 * Passes decoded frames through a libswresample context that fits one input format at a time. The
 * constructor fixes the output side and builds the first context; convert compares each frame with
 * the recorded input format, rebuilds the context on a difference, sizes a buffer and converts
 * into it. makeChunk then moves that buffer into a block for the queue. Samples the resampler
 * holds back stay in the context for the next call, so frames must come in stream order.
 */
#include "ZKXPlayer/ZKXAudioResampler.h"

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/FFmpegCheck.h"
#include "platform/Log.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

ZKXAudioResampler::ZKXAudioResampler(int inputChannels, AVSampleFormat inputFormat, int inputRate,
                                     int outputChannels, AVSampleFormat outputFormat, int outputRate)
    : inputChannels_(inputChannels),
      inputFormat_(inputFormat),
      inputRate_(inputRate),
      outputChannels_(outputChannels),
      outputRate_(outputRate),
      outputFormat_(outputFormat) {
    initialize();
}

// Starts from an empty context, so samples still delayed in the old one are dropped on a format
// change. Either failure leaves context_ empty, which makes convert try again on the next frame
// even if its format is the same.
void ZKXAudioResampler::initialize() {
    context_.reset();
    AVChannelLayout inputLayout;
    AVChannelLayout outputLayout;
    av_channel_layout_default(&inputLayout, inputChannels_);
    av_channel_layout_default(&outputLayout, outputChannels_);
    const int allocated = swr_alloc_set_opts2(context_.address(), &outputLayout, outputFormat_, outputRate_,
                                              &inputLayout, inputFormat_, inputRate_, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (allocated < 0 || !context_) {
        context_.reset();
        throw ZKX::Exception(ZKX::ExceptionDomain::AudioStreamReader, 6,
                             "ffmpeg error: unable to allocate alloc reSampler\n");
    }
    const int result = swr_init(context_.get());
    // Cleared before the check below throws: an allocated but uninitialised context would pass
    // convert's test.
    if (result < 0) context_.reset();
    ZKX::checkFFmpegResult(result, ZKX::ExceptionDomain::AudioStreamReader, 7);
}

ZKXAudioResampler::Pcm ZKXAudioResampler::convert(const AVFrame& frame) {
    const int channels = frame.ch_layout.nb_channels;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    if (channels != inputChannels_ || format != inputFormat_ || frame.sample_rate != inputRate_ ||
        !context_) {
        inputChannels_ = channels;
        inputFormat_ = format;
        inputRate_ = frame.sample_rate;
        initialize();
    }

    // Room for everything the resampler can give now, its own delay included:
    // asking for less would leave samples behind in it on every frame, and with
    // rates that do not divide evenly they would pile up.
    const int capacity = swr_get_out_samples(context_.get(), frame.nb_samples);
    if (capacity <= 0) return {};
    // Alignment 1 adds no padding: room for 1,030 samples of 16-bit stereo is 1,030 x 2 x 2 =
    // 4,120 bytes.
    const int size = av_samples_get_buffer_size(nullptr, outputChannels_, capacity, outputFormat_, 1);
    if (size <= 0) return {};
    Pcm pcm;
    pcm.data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    // One pointer is enough because interleaved output has a single plane; a planar format would
    // need one per channel.
    uint8_t* out = pcm.data.get();
    const int converted = swr_convert(context_.get(), &out, capacity,
                                      const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0) {
        platform::log("resample audio failed\n");
        return {};
    }
    if (converted == 0) return {};
    // Counts what was converted, not the capacity: 1,024 samples out of room for 1,030 give 4,096
    // bytes, and the uninitialised rest must not be read.
    pcm.byteCount =
        static_cast<uint32_t>(converted * outputChannels_ * av_get_bytes_per_sample(outputFormat_));
    return pcm;
}

std::unique_ptr<ZKXAudioChunk> ZKXAudioResampler::makeChunk(const AVFrame& frame) {
    Pcm pcm = convert(frame);
    if (!pcm.data) return nullptr;
    auto chunk = std::make_unique<ZKXAudioChunk>();
    chunk->byteCount = pcm.byteCount;
    chunk->data = std::move(pcm.data);
    return chunk;
}
