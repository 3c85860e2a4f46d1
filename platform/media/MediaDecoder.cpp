/*
 * Opens a media address with FFmpeg, picks its best audio stream and turns it into interleaved
 * 16-bit samples at one fixed rate and channel count. After open(), each readSamples() call pulls
 * packets through the decoder and the converter until some samples come out or both are drained.
 * seek() moves the input and clears what the later stages hold, so reading can go on even after
 * the end. Blocking FFmpeg calls poll a shared deadline and an abort flag, and the deadline is
 * renewed before opening, seeking and each packet read.
 */
#include "platform/media/MediaDecoder.h"

#include <stdexcept>

#include "platform/Log.h"
#include "platform/media/ffmpeg/Dictionary.h"
#include "platform/media/ffmpeg/FFmpegError.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace platform::media {

using platform::ffmpeg::FFmpegError;

MediaDecoder::MediaDecoder() : clock_(Clock::current()) {
    restartTimeout();
}

// FFmpeg calls this during blocking input and output; a result of 1 makes the pending operation
// give up. The deadline is kept as a plain tick count, so it must be compared with ticks of the
// same clock.
int MediaDecoder::interruptCallback(void* decoder) noexcept {
    const auto* self = static_cast<const MediaDecoder*>(decoder);
    if (self->aborted_.load()) return 1;
    return self->clock_->now().time_since_epoch().count() > self->deadline_.load() ? 1 : 0;
}

void MediaDecoder::restartTimeout() noexcept {
    deadline_.store((clock_->now() + kReadTimeout).time_since_epoch().count());
}

void MediaDecoder::open(const std::string& address, Source source) {
    if (const std::string& failure = platform::ffmpeg::Library::load(); !failure.empty())
        throw std::runtime_error(failure);
    input_ = platform::ffmpeg::InputFormatContext::allocate();
    frame_ = platform::ffmpeg::Frame::allocate();
    packet_ = platform::ffmpeg::Packet::allocate();
    if (!input_ || !frame_ || !packet_) throw FFmpegError(AVERROR(ENOMEM), "av_malloc");
    // Set before openInput(), which already reads from the address. It stores this object's
    // address, so the decoder must stay in place while the input is in use.
    input_->interrupt_callback = AVIOInterruptCB{&MediaDecoder::interruptCallback, this};

    platform::ffmpeg::OpenOptions openOptions;
    openOptions.verifyTls = platform::ffmpeg::OpenOptions::tlsVerificationWanted();
    openOptions.liveStream = false;
    openOptions.localFileOnly = source == Source::LocalFile;
    platform::ffmpeg::Dictionary options = openOptions.build();
    // One allowance covers both opening and probing, as it is not renewed between the two.
    restartTimeout();
    FFmpegError::check(input_.openInput(address, nullptr, options), "avformat_open_input");
    FFmpegError::check(input_.findStreamInfo(), "avformat_find_stream_info");

    const AVCodec* codec = nullptr;
    streamIndex_ = FFmpegError::check(
        av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0), "av_find_best_stream");
    const AVStream& stream = *input_->streams[streamIndex_];
    decoder_ = platform::ffmpeg::CodecContext::allocate(codec);
    if (!decoder_) throw FFmpegError(AVERROR(ENOMEM), "avcodec_alloc_context3");
    FFmpegError::check(avcodec_parameters_to_context(decoder_.get(), stream.codecpar),
                       "avcodec_parameters_to_context");
    // Tells the decoder the unit of the packet timestamps, which it needs when it adjusts them,
    // for example after trimming samples.
    decoder_->pkt_timebase = stream.time_base;
    FFmpegError::check(avcodec_open2(decoder_.get(), codec, nullptr), "avcodec_open2");
    timeBase_ = stream.time_base;
    // Item time counts from the stream's start (MPEG-TS segments start later).
    if (stream.start_time != AV_NOPTS_VALUE) startTime_ = stream.start_time;
    // The container's duration is in units of AV_TIME_BASE, so 12,500,000 becomes 12.5 seconds. An
    // unknown duration leaves the field as it was.
    if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
        duration_ = static_cast<double>(input_->duration) / AV_TIME_BASE;
}

// Appends to `samples` and returns after the first frame that yields output; End means that this
// call added nothing. `time` is written only from a frame with a timestamp, so the converter's
// last samples leave it untouched.
MediaDecoder::Read MediaDecoder::readSamples(std::vector<int16_t>& samples, std::optional<double>& time) {
    const size_t before = samples.size();
    for (;;) {
        const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (received == 0) {
            // With a stream start of 126000 and a time base of 1/90000, a timestamp of 216000
            // gives 1 second.
            if (frame_->pts != AV_NOPTS_VALUE && samples.size() == before)
                time = static_cast<double>(frame_->pts - startTime_) * timeBase_.num / timeBase_.den;
            appendConverted(frame_.get(), samples);
            frame_.unref();
            if (samples.size() > before) return Read::Samples;
            // The converter may keep a short frame's samples to itself, so an empty result is no
            // end.
            continue;
        }
        if (received == AVERROR_EOF) {
            if (!converterDrained_) {
                // Set first, so that the converter's tail is asked for once and later calls go
                // straight to End.
                converterDrained_ = true;
                appendConverted(nullptr, samples);
                if (samples.size() > before) return Read::Samples;
            }
            return Read::End;
        }
        if (received != AVERROR(EAGAIN)) FFmpegError::check(received, "avcodec_receive_frame");
        if (inputEnded_) return Read::End;

        restartTimeout();
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read == AVERROR_EOF) {
            inputEnded_ = true;
            // A null packet puts the decoder into draining: it hands out the frames it still
            // holds, then reports AVERROR_EOF.
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        FFmpegError::check(read, "av_read_frame");
        if (packet_->stream_index == streamIndex_) {
            const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
            // A packet the decoder refuses is skipped; the next one may decode.
            if (sent < 0 && sent != AVERROR(EAGAIN))
                platform::logDebug("media player: skipped a packet: %s", FFmpegError::text(sent).c_str());
        }
        packet_.unref();
    }
}

void MediaDecoder::appendConverted(const AVFrame* frame, std::vector<int16_t>& samples) {
    // A stream may change its format midway, so the converter is rebuilt whenever a frame no
    // longer matches the one it was made for. A null frame never builds one; it only drains what
    // exists.
    if (frame && (!converter_ || frame->sample_rate != converterRate_ || frame->format != converterFormat_ ||
                  frame->ch_layout.nb_channels != converterChannels_)) {
        converter_.reset();
        AVChannelLayout output;
        av_channel_layout_default(&output, kChannels);
        // FFmpeg wants a layout it may write to; the frame's stays as it is.
        AVChannelLayout inputLayout{};
        av_channel_layout_copy(&inputLayout, &frame->ch_layout);
        const int made =
            swr_alloc_set_opts2(converter_.address(), &output, AV_SAMPLE_FMT_S16, kSampleRate, &inputLayout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        av_channel_layout_uninit(&inputLayout);
        if (made < 0 || !converter_ || swr_init(converter_.get()) < 0) {
            converter_.reset();
            throw FFmpegError(made < 0 ? made : AVERROR(EINVAL), "swr_init");
        }
        converterRate_ = frame->sample_rate;
        converterFormat_ = frame->format;
        converterChannels_ = frame->ch_layout.nb_channels;
    }
    if (!converter_) return;
    const int inputFrames = frame ? frame->nb_samples : 0;
    // An upper bound that counts samples the converter has buffered. If it is 1100 and 1024 come
    // out, the vector grows by 1100 * kChannels values and is then cut back to 1024 * kChannels.
    const int room = swr_get_out_samples(converter_.get(), inputFrames);
    if (room <= 0) return;
    const size_t at = samples.size();
    samples.resize(at + static_cast<size_t>(room) * kChannels);
    auto* out = reinterpret_cast<uint8_t*>(samples.data() + at);
    const int converted =
        swr_convert(converter_.get(), &out, room,
                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputFrames);
    // A negative result counts as zero, which restores the earlier size.
    samples.resize(at + static_cast<size_t>(std::max(converted, 0)) * kChannels);
}

void MediaDecoder::seek(double seconds) {
    // Stream -1 below means the target is in AV_TIME_BASE units on the container's timeline, so
    // the stream's start is added back. Seeking to 2.5 with a start of 126000 at 1/90000 gives
    // 2,500,000 + 1,400,000 = 3,900,000.
    const auto target = static_cast<int64_t>(seconds * AV_TIME_BASE) +
                        av_rescale_q(startTime_, timeBase_, AVRational{1, AV_TIME_BASE});
    restartTimeout();
    FFmpegError::check(avformat_seek_file(input_.get(), -1, INT64_MIN, target, INT64_MAX, 0),
                       "avformat_seek_file");
    // Drops frames from the old position and ends draining, without which the decoder would refuse
    // new packets after the end was reached.
    avcodec_flush_buffers(decoder_.get());
    // What the converter still holds belongs before the new position.
    converter_.reset();
    inputEnded_ = false;
    converterDrained_ = false;
}

}  // namespace platform::media
