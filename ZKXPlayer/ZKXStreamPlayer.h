#pragma once
// Plays one stream address: opens it with FFmpeg (ICY metadata asked for, every
// blocking call guarded by a time-out of 30 seconds and by stop), picks the
// audio stream, decodes it on a decode queue of its own into the reader's
// queue, and plays that through an audio-unit chain. Everything it has to say
// leaves through one event callback. One stream player serves one attempt:
// create, open, selectAudioStream, set the callback, play, ..., clear the
// callback, stop, destroy. It is never opened twice.
//
// The end of the stream is FFmpeg's end of file only: any other failed read (a
// live stream's server closing the connection, a TLS failure, a time-out) is
// an error.
//
// Events: callback(userData, event, value, ffmpegError, text); arguments an
// event does not use are 0 or null, and the text is only valid during the call.
//   -1 error: reading failed (or the chain could not play); ffmpegError is the
//      failed read's AVERROR code (AVERROR(ETIMEDOUT) for a read the time-out
//      ended), AVERROR_EXTERNAL for a failure that is not FFmpeg's (the
//      chain, a resampler that cannot follow a format change)
//    1 playing: the chain left buffering and plays queued audio
//    2 finished: the stream ended and its queued audio was played out
//    3 buffering, value = progress 0.0 to 1.0
//    4 ICY text heard: text = the metadata packet whose audio starts to play
//    5 ICY text received: text = a new metadata packet from the stream
//      ("" when the station stopped sending one)
//    6 buffers size, value always 0; just before 2 or -1
//    7 position in seconds, once per packet with a time stamp
//    8 duration in whole seconds (0 when unknown), during play()
// The texts of 4 and 5 are bytes as the station sent them (often Latin-1);
// see ZKX::Player::IcyMetadata for the title in UTF-8.
//
// Threads. open, selectAudioStream and play run on the owner's thread (open
// blocks for up to the time-out: run it on a player queue, never the main
// queue); seekTo, stop and the callback setters from any thread. Events come
// on the thread that produced them: 8 on the caller of play, 2, 5, 6, 7 and -1
// on the decode queue (6 and -1 on the caller of play when the chain cannot
// start), 1, 3 and 4 on the chain's event thread. stop may also
// be called from inside the callback: it then hands the rest of the teardown
// on and does not wait for itself. clearEventCallback waits for calls in
// flight on other threads, so that after it returns the callback is never
// called again. The destructor must not run inside the callback or
// concurrently with another operation.
//
// Errors. open throws ZKX::Exception "ExceptionDomainAVFormat" code 0 (no
// context), 1 (FFmpeg cannot open the input: also a protocol that is not
// allowed, a time-out, a stop, FFmpeg's libraries that cannot be loaded) or 3 (no stream information), with
// FFmpeg's text and the error line FFmpeg logged about it, or a text of its own for a time-out and a stop;
// selectAudioStream throws code 2 (no audio stream) or the reader's exceptions (domain
// "ExceptionDomainAudioStreamReader", codes 4 to 7). Nothing else escapes
// them; play, seekTo, stop and the destructor do not throw.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ZKXPlayer/ZKXAudioStreamReader.h"
#include "ZKXPlayer/ZKXTimeoutHandler.h"
#include "platform/media/ffmpeg/IOContext.h"
#include "platform/media/ffmpeg/InputFormatContext.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/Sleeper.h"

class ZKXFFmpegGraphPlayer;

class ZKXStreamPlayer {
public:
    using EventCallback = void (*)(void* userData, int event, float value, int ffmpegError, const char* text);

    static constexpr int kEventError = -1;
    static constexpr int kEventStopped = 0;
    static constexpr int kEventPlaying = 1;
    static constexpr int kEventFinished = 2;
    static constexpr int kEventBuffering = 3;
    static constexpr int kEventIcyTextHeard = 4;
    static constexpr int kEventIcyTextReceived = 5;
    static constexpr int kEventBuffersSize = 6;
    static constexpr int kEventPosition = 7;
    static constexpr int kEventDuration = 8;

    static constexpr int kStateStopped = 0;
    static constexpr int kStatePlaying = 1;

    // While more decoded audio than this waits (about three seconds of 44.1 kHz
    // stereo), the decode loop pauses until about a second less waits (down to
    // kThrottleResumeBytes): a live stream's data gathers meanwhile in the
    // connection and is read at once afterwards, so that reading wakes the
    // loop about once a second instead of once for every piece the server sends.
    static constexpr int64_t kThrottleBytes = 524288;
    static constexpr int64_t kThrottleResumeBytes = kThrottleBytes - 44100 * 4;
    // At the end of the stream, the wait for the queued audio to play out gives
    // up when the queue has not moved for longer than this.
    static constexpr std::chrono::seconds kDrainStallTimeout{5};

    // `verbose` writes diagnostics (the address, the streams found, FFmpeg's
    // own log) to the console.
    explicit ZKXStreamPlayer(bool verbose = false);
    ~ZKXStreamPlayer();
    ZKXStreamPlayer(const ZKXStreamPlayer&) = delete;
    ZKXStreamPlayer& operator=(const ZKXStreamPlayer&) = delete;

    void open(const std::string& address);
    void selectAudioStream();

    // Connects to an HTTP(S) address without opening the stream yet, so that
    // the server's answer is known first, and answers its content type ("" when
    // it sent none). A later open of the same address reads the stream from this
    // connection instead of asking the server again; an open of another address
    // closes it. Blocks and throws as open does (code 1; also for an address
    // that is not HTTP(S)).
    std::string connect(const std::string& address);
    // Whether `address` is one connect() takes: its scheme is http or https, in any case.
    static bool isHttpAddress(const std::string& address);

    void setEventCallback(EventCallback callback, void* userData);
    void clearEventCallback();

    // Reports the duration, starts the chain and the decode loop; returns at
    // once. Does nothing unless the state is stopped, and nothing at all once
    // stop has been called: a stopped player never plays again, whichever of
    // play and stop comes first on two threads.
    void play();
    // Asks the decode loop to seek (ending its pause); dropped while another seek is pending.
    void seekTo(float seconds);
    // Stops the chain and the decode loop (interrupting a blocked read, or an
    // open running on another thread) and waits for the loop to end. Repeatable.
    void stop();
    // The same without the wait: the chain is silent at once and the loop ends
    // by itself (a read that FFmpeg waits on sees the stop within its 100 ms
    // poll slice); stop() or the destructor waits for it.
    void requestStop();

    int state() const noexcept { return state_.load(); }

    // For the facade (ZKXPlayerFacade) alone.
    // Stops, then reports event 0 with `code` as its error argument.
    void stopWithCode(int code);
    // Sets the state back to stopped. The decoding flag stays with the decode
    // loop, which clears it when it ends: stop and the destructor wait for it.
    void reset() noexcept;
    // Reads packets, after selectAudioStream and before play, until their sizes
    // add up to `bytes` or the input ends; true when any was read. Notes
    // whether the stream carries ICY metadata (hasIcyMetadata).
    bool probe(std::int64_t bytes);
    bool hasIcyMetadata() const noexcept { return hasIcyMetadata_.load(); }
    // The reader made by selectAudioStream (none before), for recording.
    ZKXAudioStreamReader* reader() const noexcept { return reader_.get(); }

    // Test hooks: a shorter time-out (set before open), and an input that may
    // be a local file (fixture files; station addresses never may).
    void setTimeoutForTesting(std::chrono::seconds timeout) { timeout_.setTimeoutForTesting(timeout); }
    void allowFileInputForTesting() { allowFileInput_ = true; }

private:
    enum class LoopExit { Stopped, EndOfStream, Failed };

    static void graphEvent(void* userData, ZKXFFmpegGraphPlayer* graph, int event, float value,
                           const char* text);

    void loadLibrary();
    // The address FFmpeg opens for `address` (NAT64 re-resolution).
    std::string addressToOpen(const std::string& address) const;
    platform::ffmpeg::OpenOptions openOptions() const;
    // Opens connection_ to `toOpen`; throws code 1.
    void connectTo(const std::string& toOpen, const platform::ffmpeg::Library::ScopedErrorLine& ffmpegError);
    void openInput(const std::string& address);
    // Throws the open's exception with `code` when `result` is an FFmpeg error.
    void check(int result, int code, const platform::ffmpeg::Library::ScopedErrorLine& detail) const;
    // Starts the chain and the decode loop unless a stop came first; false
    // (with the chain gone) when either cannot start.
    bool startPlayback();
    // The message of a failed open: a time-out and a stop say so; other
    // failures give FFmpeg's text for `result` and FFmpeg's `detail`.
    std::string openFailureText(int result, const std::string& detail) const;
    void decodeLoop() noexcept;
    LoopExit readPackets(int& error);
    void handlePacket(AVPacket* packet);
    void performPendingSeek();
    // Waits for the queued audio to play out; false when a stop ended the wait.
    bool drainQueuedAudio();
    // While more than kThrottleBytes are queued, sleeps until the queue would
    // have played down to kThrottleResumeBytes; a stop or a seek ends the sleep.
    void throttle();
    // Sleeps up to `duration`; a stop ends the sleep.
    void sleepUnlessStopped(std::chrono::nanoseconds duration);
    // Takes the chain out, clears its callback, stops and destroys it, once
    // whoever calls first. Inside the chain's own event delivery the
    // destruction is left to the next stop or the destructor.
    void stopGraph() noexcept;
    void finishLoop() noexcept;
    bool runsInsideThisPlayer() const noexcept;
    void report(int event, float value = 0, int ffmpegError = 0, const char* text = nullptr) noexcept;

    const bool verbose_;
    bool allowFileInput_ = false;
    // The connection of an HTTP input (opened before the input, which reads
    // from it), then the input.
    platform::ffmpeg::IOContext connection_;
    // The address connect() was given, and the one FFmpeg opens.
    std::string connectedAddress_;
    std::string connectedTo_;
    platform::ffmpeg::InputFormatContext formatContext_;
    std::atomic<int> state_{kStateStopped};
    ZKXTimeoutHandler timeout_;
    std::unique_ptr<ZKXAudioStreamReader> reader_;
    // The connection's protocol object that holds the server's ICY title;
    // null when the input carries none (files, protocols without titles).
    void* icyTitleHolder_ = nullptr;
    // Written on the decode queue only.
    std::string lastReceivedIcyText_;
    std::atomic<bool> hasIcyMetadata_{false};

    std::mutex graphLock_;
    std::shared_ptr<ZKXFFmpegGraphPlayer> graph_;
    // A chain stopped from inside its own event delivery, destroyed later elsewhere.
    std::shared_ptr<ZKXFFmpegGraphPlayer> retiredGraph_;

    // The decode loop's state; wake_ tells a stop that the loop has ended.
    std::mutex loopLock_;
    std::condition_variable wake_;
    // The loop's pauses (a full queue, the end-of-stream drain); a stop ends them, a seek the
    // current one.
    platform::Sleeper sleeper_;
    bool decoding_ = false;
    std::atomic<bool> stopRequested_{false};
    std::optional<platform::Queue> decodeQueue_;

    // play's start of the chain and the decode loop against stop: once stop
    // has taken it, play starts nothing.
    std::mutex lifecycleLock_;
    bool stopped_ = false;

    std::mutex callbackLock_;
    std::condition_variable callbackIdle_;
    EventCallback callback_ = nullptr;
    void* userData_ = nullptr;
    int callsInFlight_ = 0;

    std::mutex seekLock_;
    float seekTarget_ = 0;
    bool seekPending_ = false;
};
