#include "platform/media/MediaPlayer.h"

#include <algorithm>
#include <atomic>
#include <boost/lockfree/spsc_queue.hpp>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/ffmpeg/FFmpegError.h"
#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/Queue.h"

namespace platform::media {

namespace {

constexpr double kRate = MediaDecoder::kSampleRate;

// Waits on `counter` until it moves from `seen`.
void waitForChange(std::atomic<uint32_t>& counter, uint32_t seen) {
    counter.wait(seen, std::memory_order_acquire);
}

void bump(std::atomic<uint32_t>& counter) {
    counter.fetch_add(1, std::memory_order_release);
    counter.notify_all();
}

}  // namespace

// Everything the decode thread, the render thread and the monitor thread
// share. Frames are counted from the item's first decoded frame on: the
// decode thread counts those pushed, the render thread those taken.
struct MediaPlayer::Engine {
    struct StereoFrame {
        int16_t left;
        int16_t right;
    };

    struct PendingSeek {
        double seconds = 0;
        SeekCompletion completion;
    };

    explicit Engine(std::shared_ptr<MediaPlayerItem> playerItem)
        : item(std::move(playerItem)),
          events(Queue::serial("com.calderwood.media.events")),
          ring(static_cast<size_t>(kBufferSeconds * kRate)) {}

    void start();
    void shutdown();

    // Decode thread.
    void decode() noexcept;
    void decodeLoop();
    bool push(const std::vector<int16_t>& samples);
    void performPendingSeek();
    void fail(int code, const std::string& message);

    // Render thread.
    static audio::Status render(void* refCon, uint32_t frames, audio::AudioBuffer& buffer) noexcept;
    void renderFrames(StereoFrame* out, uint32_t frames) noexcept;
    // The buffer turned full (enough to play) or empty (playing ran dry); the
    // two alternate, starting from empty.
    void bufferTurned() noexcept;

    // Monitor thread: turns the render thread's state into observer calls.
    void monitor() noexcept;
    // Whether the item loads, fills its buffer or plays: the outside world's work, which moves in
    // real time.
    bool moving() const;
    // Wakes the monitor and waits until it has counted what changed (returns at once once stopping).
    void recount();

    // Posts on the event queue.
    void post(std::function<void(MediaPlayerItem&)> work);

    const std::shared_ptr<MediaPlayerItem> item;
    const Queue events;
    MediaDecoder decoder;
    audio::AudioOutput output;
    boost::lockfree::spsc_queue<StereoFrame> ring;
    RenderedAudioMix mix;
    std::mutex mixLock;  // one writer of `mix` at a time

    std::atomic<bool> stopping{false};
    std::atomic<float> rate{0};
    std::atomic<float> volume{1};
    std::atomic<int> trackID{-1};

    // Written by the decode thread.
    std::atomic<uint64_t> pushedFrames{0};
    // Frames pushed before the last seek, which the render thread drops.
    std::atomic<uint64_t> staleFrames{0};
    std::atomic<bool> inputEnded{false};
    std::atomic<bool> opened{false};
    // The decode loop ended: stopped, or the item failed.
    std::atomic<bool> decodeEnded{false};
    // The item time of frame number timeMark.
    std::atomic<double> timeBase{0};
    std::atomic<uint64_t> timeMark{0};

    // Written by the render thread.
    std::atomic<uint64_t> takenFrames{0};
    // How many times the buffer turned: odd while full, even while empty.
    // Counted rather than kept as a level so that the monitor replays every
    // turn, also two that came between its wake-ups.
    std::atomic<uint32_t> bufferTurns{0};
    std::atomic<uint32_t> ends{0};
    // Render thread only.
    bool buffering = true;
    bool endReported = false;

    // Wakes the decode thread (space in the buffer, a seek, a stop).
    std::atomic<uint32_t> decodeWake{0};
    std::atomic<bool> decodeWaiting{false};
    // Wakes the monitor thread (a change of the buffer or an end, a stop).
    std::atomic<uint32_t> monitorWake{0};
    // The last wake the monitor has counted the player's work for; the largest value once it ended.
    std::atomic<uint32_t> monitorCounted{0};

    std::mutex control;
    std::optional<PendingSeek> pendingSeek;
    bool timeBasePending = true;  // decode thread: the next samples set the time base

    std::thread decodeThread;
    std::thread monitorThread;
};

void MediaPlayer::Engine::start() {
    decodeThread = std::thread([this] { decode(); });
    try {
        monitorThread = std::thread([this] { monitor(); });
    } catch (...) {
        shutdown();
        throw;
    }
    // The load is in progress once the player is made.
    recount();
}

void MediaPlayer::Engine::shutdown() {
    stopping.store(true);
    decoder.abort();
    bump(decodeWake);
    bump(monitorWake);
    if (decodeThread.joinable()) decodeThread.join();
    output.stop();
    if (monitorThread.joinable()) monitorThread.join();
    std::optional<PendingSeek> unfinished;
    {
        std::lock_guard lock(control);
        unfinished = std::move(pendingSeek);
    }
    if (unfinished && unfinished->completion)
        events.async([completion = std::move(unfinished->completion)] { completion(false); });
}

void MediaPlayer::Engine::post(std::function<void(MediaPlayerItem&)> work) {
    events.async([item = item, work = std::move(work)] { work(*item); });
}

// MARK: - Decode thread

void MediaPlayer::Engine::decode() noexcept {
    try {
        decodeLoop();
    } catch (const platform::ffmpeg::FFmpegError& e) {
        if (!stopping.load()) fail(e.code(), e.what());
    } catch (const std::exception& e) {
        if (!stopping.load()) fail(AVERROR_EXTERNAL, e.what());
    }
    decodeEnded.store(true);
    bump(monitorWake);
}

void MediaPlayer::Engine::fail(int code, const std::string& message) {
    platform::log("media player: %s failed: %s", item->url().absoluteString().c_str(), message.c_str());
    Error error{MediaPlayerItem::kErrorDomain, code};
    error.userInfo[Error::kLocalizedDescriptionKey] = message;
    post([error](MediaPlayerItem& item) {
        if (item.setStatus(MediaPlayerItem::Status::Failed, error)) item.notify(MediaPlayerItem::Key::Status);
    });
}

void MediaPlayer::Engine::decodeLoop() {
    decoder.open(item->openAddress_,
                 item->localFile_ ? MediaDecoder::Source::LocalFile : MediaDecoder::Source::Network);
    if (stopping.load()) return;
    trackID.store(decoder.audioStreamIndex());
    item->setReady(decoder.duration(), {decoder.audioStreamIndex()});
    {
        std::lock_guard lock(mixLock);
        mix.store(item->audioMix(), decoder.audioStreamIndex());
    }
    output.setStreamFormat(audio::StreamFormat::interleavedInt16(kRate, MediaDecoder::kChannels));
    output.setRenderCallback(&Engine::render, this);
    if (output.start() != audio::kNoError) throw std::runtime_error("the audio output did not start");
    opened.store(true);
    bump(monitorWake);
    post([](MediaPlayerItem& item) {
        if (item.setStatus(MediaPlayerItem::Status::ReadyToPlay, std::nullopt))
            item.notify(MediaPlayerItem::Key::Status);
    });

    std::vector<int16_t> samples;
    while (!stopping.load()) {
        performPendingSeek();
        const uint32_t seen = decodeWake.load(std::memory_order_acquire);
        if (inputEnded.load()) {
            // Nothing to read until a seek or the end of the player.
            bool seekWaiting;
            {
                std::lock_guard lock(control);
                seekWaiting = pendingSeek.has_value();
            }
            if (!seekWaiting && !stopping.load()) waitForChange(decodeWake, seen);
            continue;
        }
        samples.clear();
        std::optional<double> time;
        if (decoder.readSamples(samples, time) == MediaDecoder::Read::End) {
            inputEnded.store(true, std::memory_order_release);
            continue;
        }
        if (timeBasePending) {
            timeBasePending = false;
            if (time) timeBase.store(*time);
            timeMark.store(pushedFrames.load(), std::memory_order_release);
        }
        push(samples);
    }
}

bool MediaPlayer::Engine::push(const std::vector<int16_t>& samples) {
    const auto* frames = reinterpret_cast<const StereoFrame*>(samples.data());
    size_t count = samples.size() / MediaDecoder::kChannels;
    while (count > 0) {
        const uint32_t seen = decodeWake.load(std::memory_order_acquire);
        const size_t pushed = ring.push(frames, count);
        pushedFrames.fetch_add(pushed, std::memory_order_release);
        frames += pushed;
        count -= pushed;
        if (count == 0) break;
        {
            std::lock_guard lock(control);
            // A seek drops these samples anyway.
            if (pendingSeek) return false;
        }
        if (stopping.load()) return false;
        decodeWaiting.store(true);
        waitForChange(decodeWake, seen);
        decodeWaiting.store(false);
    }
    return true;
}

void MediaPlayer::Engine::performPendingSeek() {
    std::optional<PendingSeek> seek;
    {
        std::lock_guard lock(control);
        seek = std::move(pendingSeek);
        pendingSeek.reset();
    }
    if (!seek) return;
    bool finished = true;
    try {
        decoder.seek(seek->seconds);
    } catch (const platform::ffmpeg::FFmpegError& e) {
        platform::log("media player: cannot seek: %s", e.what());
        finished = false;
    }
    if (finished) {
        // Everything buffered so far is from before the new position.
        staleFrames.store(pushedFrames.load(), std::memory_order_release);
        timeBase.store(std::max(0.0, seek->seconds));
        timeMark.store(pushedFrames.load(), std::memory_order_release);
        timeBasePending = true;
        inputEnded.store(false, std::memory_order_release);
        bump(monitorWake);
    }
    if (seek->completion)
        events.async([completion = std::move(seek->completion), finished] { completion(finished); });
}

// MARK: - Render thread

audio::Status MediaPlayer::Engine::render(void* refCon, uint32_t frames,
                                          audio::AudioBuffer& buffer) noexcept {
    std::memset(buffer.data, 0, buffer.byteSize);
    const uint32_t fit = std::min<uint32_t>(frames, buffer.byteSize / sizeof(StereoFrame));
    static_cast<Engine*>(refCon)->renderFrames(static_cast<StereoFrame*>(buffer.data), fit);
    return audio::kNoError;
}

void MediaPlayer::Engine::renderFrames(StereoFrame* out, uint32_t frames) noexcept {
    uint64_t taken = takenFrames.load(std::memory_order_relaxed);
    // Drop the audio of before a seek.
    const uint64_t stale = staleFrames.load(std::memory_order_acquire);
    bool dropped = false;
    while (taken < stale) {
        const size_t popped = ring.pop(out, static_cast<size_t>(std::min<uint64_t>(frames, stale - taken)));
        if (popped == 0) break;
        taken += popped;
        dropped = true;
    }
    if (dropped) {
        std::memset(out, 0, frames * sizeof(StereoFrame));
        takenFrames.store(taken, std::memory_order_release);
        if (decodeWaiting.load()) bump(decodeWake);
    }

    const bool ended = inputEnded.load(std::memory_order_acquire);
    if (!ended) endReported = false;
    const uint64_t buffered = pushedFrames.load(std::memory_order_acquire) - taken;
    if (buffering) {
        if (buffered < static_cast<uint64_t>(kPlaybackThreshold * kRate) && !(ended && buffered > 0)) return;
        buffering = false;
        bufferTurned();
    }
    if (rate.load(std::memory_order_relaxed) <= 0) return;

    const size_t count = ring.pop(out, frames);
    const uint64_t mark = timeMark.load(std::memory_order_acquire);
    const double start = timeBase.load(std::memory_order_relaxed) +
                         (taken >= mark ? static_cast<double>(taken - mark) / kRate : 0.0);
    const float level = volume.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i) {
        const float gain = level * mix.volumeAt(start + static_cast<double>(i) / kRate);
        out[i].left = static_cast<int16_t>(static_cast<float>(out[i].left) * gain);
        out[i].right = static_cast<int16_t>(static_cast<float>(out[i].right) * gain);
    }
    taken += count;
    takenFrames.store(taken, std::memory_order_release);
    if (count > 0 && decodeWaiting.load()) bump(decodeWake);
    if (count == frames) return;

    if (ended && taken == pushedFrames.load(std::memory_order_acquire)) {
        if (!endReported) {
            endReported = true;
            ends.fetch_add(1, std::memory_order_release);
            bump(monitorWake);
        }
        return;
    }
    buffering = true;
    bufferTurned();
}

void MediaPlayer::Engine::bufferTurned() noexcept {
    bufferTurns.fetch_add(1, std::memory_order_release);
    bump(monitorWake);
}

// MARK: - Monitor thread

bool MediaPlayer::Engine::moving() const {
    if (stopping.load() || decodeEnded.load()) return false;
    if (!opened.load()) return true;
    const bool ended = inputEnded.load(std::memory_order_acquire);
    // The buffer fills before playback starts, playing or not; an even count of turns is empty.
    const bool filling = !ended && bufferTurns.load(std::memory_order_acquire) % 2 == 0;
    const bool playedOut = ended && takenFrames.load(std::memory_order_acquire) == pushedFrames.load();
    return filling || (rate.load() > 0 && !playedOut);
}

void MediaPlayer::Engine::recount() {
    const uint32_t asked = monitorWake.fetch_add(1, std::memory_order_acq_rel) + 1;
    monitorWake.notify_all();
    for (uint32_t counted = monitorCounted.load(std::memory_order_acquire);
         counted < asked && !stopping.load(); counted = monitorCounted.load(std::memory_order_acquire))
        monitorCounted.wait(counted);
}

void MediaPlayer::Engine::monitor() noexcept {
    uint32_t turnsSeen = 0;
    uint32_t endsSeen = 0;
    // Counted as a stream rather than a transfer even while it opens: the open's time-out runs on the
    // process clock, which a scripted run moves only while outside work is in progress.
    std::optional<OutsideWork> loadsOrPlays;
    while (!stopping.load()) {
        const uint32_t seen = monitorWake.load(std::memory_order_acquire);
        try {
            if (!moving()) {
                loadsOrPlays.reset();
            } else if (!loadsOrPlays) {
                loadsOrPlays.emplace(OutsideWork::Kind::Stream, item->url().absoluteString());
            }
            for (const uint32_t turns = bufferTurns.load(std::memory_order_acquire); turnsSeen != turns;) {
                const bool full = ++turnsSeen % 2 == 1;
                post([full](MediaPlayerItem& item) {
                    using Key = MediaPlayerItem::Key;
                    // The flag that goes false first, so that observers never see both set.
                    if (full) {
                        if (item.setBufferEmpty(false)) item.notify(Key::PlaybackBufferEmpty);
                        if (item.setBufferFull(true)) item.notify(Key::PlaybackBufferFull);
                    } else {
                        if (item.setBufferFull(false)) item.notify(Key::PlaybackBufferFull);
                        if (item.setBufferEmpty(true)) item.notify(Key::PlaybackBufferEmpty);
                    }
                });
            }
            if (const uint32_t now = ends.load(std::memory_order_acquire); now != endsSeen) {
                endsSeen = now;
                post([](MediaPlayerItem& item) { item.notify(MediaPlayerItem::Key::DidPlayToEndTime); });
            }
        } catch (const std::exception& e) {
            platform::log("media player: %s", e.what());
        }
        monitorCounted.store(seen, std::memory_order_release);
        monitorCounted.notify_all();
        if (!stopping.load()) waitForChange(monitorWake, seen);
    }
    monitorCounted.store(std::numeric_limits<uint32_t>::max(), std::memory_order_release);
    monitorCounted.notify_all();
}

// MARK: - Player

std::shared_ptr<MediaPlayer> MediaPlayer::playerWithURL(const URL& url) {
    return playerWithPlayerItem(MediaPlayerItem::playerItemWithURL(url));
}

std::shared_ptr<MediaPlayer> MediaPlayer::playerWithPlayerItem(std::shared_ptr<MediaPlayerItem> item) {
    auto player = std::make_shared<MediaPlayer>(Passkey{});
    if (!item) return player;
    {
        std::lock_guard lock(item->mutex_);
        item->player_ = player;
    }
    player->item_ = item;
    player->engine_ = std::make_shared<Engine>(std::move(item));
    player->engine_->start();
    return player;
}

MediaPlayer::MediaPlayer(Passkey) {}

MediaPlayer::~MediaPlayer() {
    if (engine_) engine_->shutdown();
}

void MediaPlayer::play() {
    if (!engine_) return;
    engine_->rate.store(1.0f);
    // Counted before the caller goes on: a scripted run's next wait must see it.
    engine_->recount();
}

void MediaPlayer::pause() {
    if (!engine_) return;
    engine_->rate.store(0.0f);
    bump(engine_->monitorWake);
}

float MediaPlayer::rate() const {
    return engine_ ? engine_->rate.load() : 0.0f;
}

void MediaPlayer::setVolume(float volume) {
    if (engine_) engine_->volume.store(std::clamp(volume, 0.0f, 1.0f));
}

float MediaPlayer::volume() const {
    return engine_ ? engine_->volume.load() : 1.0f;
}

void MediaPlayer::seekToTime(double seconds, SeekCompletion completion) {
    if (!engine_) {
        if (completion) completion(false);
        return;
    }
    std::optional<Engine::PendingSeek> replaced;
    {
        std::lock_guard lock(engine_->control);
        replaced = std::exchange(engine_->pendingSeek, Engine::PendingSeek{seconds, std::move(completion)});
    }
    if (replaced && replaced->completion)
        engine_->events.async([completion = std::move(replaced->completion)] { completion(false); });
    bump(engine_->decodeWake);
}

void MediaPlayer::setAllowsExternalPlayback(bool allows) {
    std::lock_guard lock(mutex_);
    allowsExternalPlayback_ = allows;
}

bool MediaPlayer::allowsExternalPlayback() const {
    std::lock_guard lock(mutex_);
    return allowsExternalPlayback_;
}

double MediaPlayer::currentTime() const {
    if (!engine_) return 0;
    const uint64_t taken = engine_->takenFrames.load(std::memory_order_acquire);
    const uint64_t mark = engine_->timeMark.load(std::memory_order_acquire);
    return engine_->timeBase.load() + (taken >= mark ? static_cast<double>(taken - mark) / kRate : 0.0);
}

double MediaPlayer::bufferedSeconds() const {
    if (!engine_) return 0;
    const uint64_t taken = engine_->takenFrames.load(std::memory_order_acquire);
    const uint64_t pushed = engine_->pushedFrames.load(std::memory_order_acquire);
    return pushed > taken ? static_cast<double>(pushed - taken) / kRate : 0.0;
}

void MediaPlayer::audioMixChanged(const AudioMix& mix) {
    if (!engine_) return;
    std::lock_guard lock(engine_->mixLock);
    const int track = engine_->trackID.load();
    if (track >= 0) engine_->mix.store(mix, track);
}

}  // namespace platform::media
