#pragma once
// The media player's input: opens one address with FFmpeg (the shared open
// options: network protocols only, TLS verified; a local file only when the
// caller allows it), picks the best audio stream and turns it into signed
// 16-bit interleaved stereo at kSampleRate, whatever the source's format.
//
// Every blocking FFmpeg call gives up when abort() is called or when
// kReadTimeout passes on the process clock without progress.
//
// Threads: open, readSamples and seek on one thread (the player's decode
// thread); abort from any thread. open, readSamples and seek throw
// platform::ffmpeg::FFmpegError (the failed call and FFmpeg's code) and
// std::bad_alloc; open throws std::runtime_error when FFmpeg's libraries
// cannot be loaded (Library::load's text).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/ffmpeg/CodecContext.h"
#include "platform/media/ffmpeg/Frame.h"
#include "platform/media/ffmpeg/InputFormatContext.h"
#include "platform/media/ffmpeg/Packet.h"
#include "platform/media/ffmpeg/ResampleContext.h"
#include "platform/runloop/Clock.h"

namespace platform::media {

class MediaDecoder {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::chrono::seconds kReadTimeout{30};

    enum class Source { Network, LocalFile };
    enum class Read { Samples, End };

    MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens `address` (a local path with Source::LocalFile), reads its stream
    // information and opens the decoder of its best audio stream.
    void open(const std::string& address, Source source);

    // The input's length in seconds; none when unknown (a live stream).
    std::optional<double> duration() const { return duration_; }
    // The index of the stream that is played.
    int audioStreamIndex() const { return streamIndex_; }

    // Appends the next decoded samples to `samples` (interleaved) and sets
    // `time` to the media time of the first of them, when it is known;
    // Read::End once the input is exhausted.
    Read readSamples(std::vector<int16_t>& samples, std::optional<double>& time);

    // Moves the input to `seconds` and forgets what the decoder holds.
    void seek(double seconds);

    void abort() noexcept { aborted_.store(true); }

private:
    static int interruptCallback(void* decoder) noexcept;
    void restartTimeout() noexcept;
    // Converts the decoded frame (none: what the converter still holds) and
    // appends it.
    void appendConverted(const AVFrame* frame, std::vector<int16_t>& samples);

    std::shared_ptr<Clock> clock_;
    std::atomic<bool> aborted_{false};
    std::atomic<Clock::TimePoint::rep> deadline_{0};

    platform::ffmpeg::InputFormatContext input_;
    platform::ffmpeg::CodecContext decoder_;
    platform::ffmpeg::Frame frame_;
    platform::ffmpeg::Packet packet_;
    platform::ffmpeg::ResampleContext converter_;
    // The format the converter was made for.
    int converterRate_ = 0;
    int converterFormat_ = -1;
    int converterChannels_ = 0;

    int streamIndex_ = -1;
    AVRational timeBase_{1, 1};
    int64_t startTime_ = 0;  // in timeBase_
    std::optional<double> duration_;
    bool inputEnded_ = false;
    bool converterDrained_ = false;
};

}  // namespace platform::media
