/*
 * Builds a chain of units from the input through mixer, converter and equaliser to the output, and
 * feeds it from the chunk queue. Requests for samples reach render(), which copies queued bytes or
 * writes silence while buffering. Both render() and audioQueued() can end buffering, so buffering_
 * changes by compare-exchange and one of them alone acts on it. Events go to a separate thread,
 * where deliver() and resync() call the user's callback under callbackLock_; the render path does
 * not take that lock and looks at hasCallback_ instead.
 */
#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"

#include <algorithm>
#include <cstring>

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

namespace status = platform::audio;
using platform::audio::StreamFormat;
using Scope = ZKXGraphAU::Scope;

namespace {

void require(status::Status result, const char* operation) {
    if (result != status::kNoError) throw ZKXAudioUnitError(operation, result);
}

}  // namespace

ZKXFFmpegGraphPlayer::ZKXFFmpegGraphPlayer(ZKXAudioChunkQueue& queue, double sampleRate,
                                           ZKXAudioSettings& settings)
    : ZKXGraphPlayer(queue, sampleRate),
      settings_(settings),
      equalizer_(settings),
      mixer_(settings),
      input_("Input AU"),
      current_(nullptr, ZKXAudioChunkQueue::Release{&queue}),
      events_(&ZKXFFmpegGraphPlayer::deliver, &ZKXFFmpegGraphPlayer::resync, this) {
    require(input_.SetRenderCallback(&ZKXFFmpegGraphPlayer::renderCallback, this),
            "AudioUnitSetProperty failed");
    require(input_.setStreamFormat(streamFormat_, Scope::Input), "AudioUnitSetProperty failed");

    // Our units do not resample: the mixer takes the stream's samples and the
    // float side of the chain runs at the stream's rate.
    const StreamFormat floatFormat =
        StreamFormat::interleavedFloat32(streamFormat_.sampleRate, streamFormat_.channelsPerFrame);
    require(mixer_.setStreamFormat(streamFormat_, Scope::Input), "AudioUnitSetProperty failed");
    require(equalizer_.setStreamFormat(floatFormat, Scope::Input), "AudioUnitSetProperty failed");

    auto mixerOut = mixer_.getStreamFormat(Scope::Output, 0);
    auto equalizerIn = equalizer_.getStreamFormat(Scope::Input, 0);
    if (!mixerOut || !equalizerIn)
        throw ZKXAudioUnitError("Unable to read asbd from Audio Unit", status::kInvalidProperty);
    // The converter takes the formats its two neighbours report, not the ones asked for above.
    // Both sides must be set before initialize(), which refuses a difference in rate or channel
    // count.
    require(converter_.setStreamFormat(*mixerOut, Scope::Input), "AudioUnitSetProperty failed");
    require(converter_.setStreamFormat(*equalizerIn, Scope::Output), "AudioUnitSetProperty failed");

    require(input_.initialize(), "AudioUnitInitialize Failed: Input AU");
    require(mixer_.initialize(), "AudioUnitInitialize Failed: Mixer AU");
    require(converter_.initialize(), "AudioUnitInitialize Failed: Converter AU");
    require(equalizer_.initialize(), "AudioUnitInitialize Failed: iPodEQ AU");

    require(input_.connect(mixer_, 0, 0), "Unable to connect");
    require(mixer_.connect(converter_, 0, 0), "Unable to connect");
    require(converter_.connect(equalizer_, 0, 0), "Unable to connect");
    require(equalizer_.connect(outputAU_, 0, 0), "Unable to connect");

    // Registered last: when a step above throws, the destructor does not run, and the settings
    // would be left with a pointer to a player that no longer exists.
    settings_.addListener(this);
}

ZKXFFmpegGraphPlayer::~ZKXFFmpegGraphPlayer() {
    // The render thread must be gone before the units it pulls through are
    // destroyed, so the output stops here rather than in the base.
    ZKXAudioUnitError::check(outputAU_.stop(), "Stop System");
    // Taking the lock makes this wait for a callback running on the event thread. Events delivered
    // between here and events_.stop() find no callback and are dropped.
    clearEventCallback();
    settings_.removeListener(this);
    events_.stop();
    // The chunk is released through the queue given to the constructor, so that queue must still
    // exist when the player is destroyed.
    current_.reset();
}

bool ZKXFFmpegGraphPlayer::start() {
    if (!ZKXGraphPlayer::start()) return false;
    playing_.store(true, std::memory_order_relaxed);
    return true;
}

bool ZKXFFmpegGraphPlayer::stop() {
    if (!ZKXGraphPlayer::stop()) return false;
    playing_.store(false, std::memory_order_relaxed);
    return true;
}

void ZKXFFmpegGraphPlayer::setEventCallback(EventCallback callback, void* userData) {
    // The event thread holds the lock while it calls the callback; a callback
    // that changes the callback already holds it.
    std::unique_lock lock(callbackLock_, std::defer_lock);
    if (!events_.isDeliveryThread()) lock.lock();
    callback_ = callback;
    userData_ = userData;
    // Lets the render path skip events without taking the lock. A callback without user data
    // counts as none, as it does in deliver().
    hasCallback_.store(callback != nullptr && userData != nullptr, std::memory_order_release);
}

void ZKXFFmpegGraphPlayer::clearEventCallback() {
    setEventCallback(nullptr, nullptr);
}

void ZKXFFmpegGraphPlayer::settingsChanged(int, const void*) noexcept {}

// Holds the lock across the call, so that another thread cannot exchange the callback or its user
// data halfway through.
void ZKXFFmpegGraphPlayer::deliver(void* context, const ZKXGraphEventThread::Event& event) {
    auto* self = static_cast<ZKXFFmpegGraphPlayer*>(context);
    std::lock_guard lock(self->callbackLock_);
    if (self->callback_ == nullptr || self->userData_ == nullptr) return;
    switch (event.code) {
        case kEventBufferingProgress:
            // Buffering that ended while its progress was on the way (audioQueued) is over.
            if (!self->buffering_.load(std::memory_order_acquire)) return;
            // New progress lets the next playing event through again. Progress 0.3 followed by two
            // playing events reaches the callback as 0.3, 1.0 and one playing event.
            self->playingDelivered_ = false;
            break;
        case kEventPlaying:
            // Whoever ended buffering, the render thread or audioQueued, it is told once.
            if (self->playingDelivered_) return;
            self->playingDelivered_ = true;
            // render() posts only the playing event when buffering ends, so the closing progress
            // of 1.0 is added here.
            self->callback_(self->userData_, self, kEventBufferingProgress, 1.0f, nullptr);
            // The callback may have cleared itself.
            if (self->callback_ == nullptr || self->userData_ == nullptr) return;
            break;
        default:
            break;
    }
    self->callback_(self->userData_, self, event.code, event.value,
                    event.text ? event.text->c_str() : nullptr);
}

void ZKXFFmpegGraphPlayer::resync(void* context) {
    auto* self = static_cast<ZKXFFmpegGraphPlayer*>(context);
    // Events were dropped, or buffering ended off the render thread: what
    // counts is the state the chain is in now.
    const bool buffering = self->buffering_.load(std::memory_order_acquire);
    const float progress = self->progress_.load(std::memory_order_relaxed);
    // Passing through deliver() applies the same filters, so a playing state that was already told
    // is not told again.
    deliver(self, buffering ? ZKXGraphEventThread::Event{kEventBufferingProgress, progress, nullptr, nullptr}
                            : ZKXGraphEventThread::Event{kEventPlaying, 0.0f, nullptr, nullptr});
}

status::Status ZKXFFmpegGraphPlayer::renderCallback(void* refCon, uint32_t,
                                                    platform::audio::AudioBuffer& buffer) noexcept {
    // A shortage of audio is not an error: render() fills the whole buffer, with silence where
    // there are no samples.
    static_cast<ZKXFFmpegGraphPlayer*>(refCon)->render(buffer);
    return status::kNoError;
}

// Answers true only to the caller that made the change. When the render thread and audioQueued()
// try to end buffering together, one succeeds and the other skips its report.
bool ZKXFFmpegGraphPlayer::changeBuffering(bool buffering) noexcept {
    bool expected = !buffering;
    return buffering_.compare_exchange_strong(expected, buffering, std::memory_order_acq_rel);
}

void ZKXFFmpegGraphPlayer::audioQueued() noexcept {
    if (!buffering_.load(std::memory_order_acquire) || queue_.queuedBytes() <= kBufferingThreshold) return;
    if (!changeBuffering(false)) return;
    progress_.store(1.0f, std::memory_order_relaxed);
    // No event is posted from here; resync() looks at buffering_ when it runs. If buffering has
    // begun again by then, it tells the progress instead of playing.
    if (hasCallback_.load(std::memory_order_acquire)) events_.requestResync();
}

void ZKXFFmpegGraphPlayer::render(platform::audio::AudioBuffer& buffer) noexcept {
    const int64_t queued = queue_.queuedBytes();
    if (buffering_.load(std::memory_order_acquire)) {
        // Normally more than the threshold must be queued. Once inputEnded_ is set any remainder
        // is enough, so a short tail is still played; an empty queue keeps buffering even then.
        if (queued > kBufferingThreshold || (queued > 0 && inputEnded_.load(std::memory_order_acquire))) {
            if (changeBuffering(false)) {
                progress_.store(1.0f, std::memory_order_relaxed);
                report(kEventPlaying, 0.0f);
            }
        } else {
            // Reported at each request during buffering: with a quarter of the threshold queued
            // the progress is 0.25.
            setProgress(static_cast<float>(queued) / static_cast<float>(kBufferingThreshold));
        }
        // This request was asked for while buffering: it stays silent.
        std::memset(buffer.data, 0, buffer.byteSize);
        return;
    }
    if (queued > 0) {
        fillFromQueue(buffer);
        return;
    }
    // The queue has run dry. Later requests take the branch above until the threshold is passed,
    // so a trickle of input does not make sound and silence alternate at every request.
    if (changeBuffering(true)) {
        setProgress(0.0f);
        report(kEventBufferingProgress, 0.0f);
    }
    std::memset(buffer.data, 0, buffer.byteSize);
}

// Fills the buffer across chunk borders. If 4096 bytes are wanted and 1000 are left in current_,
// the first pass copies 1000, and the next pops a chunk and copies up to 3096.
void ZKXFFmpegGraphPlayer::fillFromQueue(platform::audio::AudioBuffer& buffer) noexcept {
    auto* out = static_cast<uint8_t*>(buffer.data);
    uint32_t written = 0;
    while (written < buffer.byteSize) {
        if (!current_ || readPosition_ >= current_->byteCount) {
            current_ = queue_.popChunk();
            readPosition_ = 0;
            if (!current_) {
                // The rest stays silent.
                std::memset(out + written, 0, buffer.byteSize - written);
                return;
            }
            // The text is announced when the first bytes of its chunk are about to be copied, so
            // it follows the playback and not the filling of the queue. Texts are compared by
            // content, so chunks repeating the same title cause one event.
            const auto& text = current_->icyText;
            if (hasCallback_.load(std::memory_order_acquire) && text && !text->empty() &&
                !(lastHeardText_ && *lastHeardText_ == *text)) {
                // The text the graph lets go of is handed to the event thread,
                // which frees it if it was the last holder.
                ZKXGraphEventThread::Event event{kEventIcyTextHeard, 0.0f, text, lastHeardText_};
                // The text is remembered only when the event was accepted; after a refusal the
                // next chunk carrying it tries again.
                if (events_.post(event)) lastHeardText_ = text;
            }
        }
        // A chunk of zero bytes gives a count of 0 and is replaced on the next pass.
        const uint32_t count = std::min(buffer.byteSize - written, current_->byteCount - readPosition_);
        std::memcpy(out + written, current_->data.get() + readPosition_, count);
        written += count;
        readPosition_ += count;
    }
}

void ZKXFFmpegGraphPlayer::setProgress(float progress) noexcept {
    progress = std::clamp(progress, 0.0f, 1.0f);
    // Stored even when no event can be sent, because resync() reads the latest progress from here.
    progress_.store(progress, std::memory_order_relaxed);
    report(kEventBufferingProgress, progress);
}

void ZKXFFmpegGraphPlayer::report(int event, float value) noexcept {
    if (!hasCallback_.load(std::memory_order_acquire)) return;
    // The result of post() is not needed: after dropped events resync() tells the current state.
    events_.post(ZKXGraphEventThread::Event{event, value, nullptr, nullptr});
}
