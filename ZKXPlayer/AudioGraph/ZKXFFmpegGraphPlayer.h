#pragma once
// The audio-unit chain of a stream player: Input -> Mixer (volume) ->
// Converter -> Equaliser (preset) -> Output. On the audio render thread it
// decides between buffering and playing, plays the queued audio (silence while
// buffering or when the queue runs dry), and notes the ICY text of each block
// as its first byte is played.
//
// How a stream player feeds it: push decoded blocks (16-bit interleaved stereo
// at `sampleRate`, each with the stream's ICY text) into the
// ZKXAudioChunkQueue given at construction, set the event callback, start;
// clear the callback, stop and destroy when done. The audio settings given at
// construction (the volume and preset its units follow) must outlive it.
//
// Events, delivered in order on the graph's own event thread (never on the
// render thread): 0 playing (buffering ended, always just after a progress of
// 1.0), 1 buffering progress (value 0.0 to 1.0), 2 ICY text heard (the text).
// The graph starts buffering: it plays once more than 262,144 bytes are
// queued, and buffers again when a render request finds the queue empty.
// Buffering ends as soon as the cushion is queued when the stream player says
// so (audioQueued), else at the next render request; a progress that reaches
// the event thread after buffering ended is not delivered.
//
// Threads: construct, start, stop, set and clear the callback, destroy on the
// owner's thread (any one at a time). setEventCallback and clearEventCallback
// take the callback lock, which the event thread holds while it calls the
// callback: once clearEventCallback returns, no call is running or will run
// (clearing from inside the callback is allowed). The destructor stops the
// output first. The constructor throws ZKXAudioUnitError when the chain
// cannot be built, std::system_error when its event thread cannot start.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ZKXPlayer/AudioGraph/ZKXConverterAU.h"
#include "ZKXPlayer/AudioGraph/ZKXGraphEventThread.h"
#include "ZKXPlayer/AudioGraph/ZKXGraphPlayer.h"
#include "ZKXPlayer/AudioGraph/ZKXIPodEQAU.h"
#include "ZKXPlayer/AudioGraph/ZKXMixerAU.h"
#include "ZKXPlayer/ZKXAudioSettings.h"
#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"

class ZKXFFmpegGraphPlayer : public ZKXGraphPlayer, public ZKXAudioSettingsManagerInterface {
public:
    using EventCallback = void (*)(void* userData, ZKXFFmpegGraphPlayer* graph, int event, float value,
                                   const char* text);

    static constexpr int kEventPlaying = 0;
    static constexpr int kEventBufferingProgress = 1;
    static constexpr int kEventIcyTextHeard = 2;

    // More queued bytes than this end buffering (about 1.5 s of 44.1 kHz stereo).
    static constexpr int64_t kBufferingThreshold = 262144;

    ZKXFFmpegGraphPlayer(ZKXAudioChunkQueue& queue, double sampleRate, ZKXAudioSettings& settings);
    ~ZKXFFmpegGraphPlayer() override;

    bool start() override;
    bool stop() override;
    bool isPlaying() const { return playing_.load(std::memory_order_relaxed); }

    void setEventCallback(EventCallback callback, void* userData);
    void clearEventCallback();

    // No more audio will be queued: a chain still buffering plays what the
    // queue holds instead of waiting for a threshold it can no longer reach.
    void endOfInput() noexcept { inputEnded_.store(true, std::memory_order_release); }

    // Audio was queued (the decode queue, after each packet): once more than
    // the threshold waits, buffering ends now instead of at the output's next
    // request, which comes up to a period later. Lock-free; any one thread.
    void audioQueued() noexcept;

    // The graph itself listens to the settings; it has nothing to change.
    void settingsChanged(int event, const void* value) noexcept override;

    // Waits until the events of every render request so far were delivered.
    void waitForEventsForTesting() { events_.waitUntilDeliveredForTesting(); }

private:
    static platform::audio::Status renderCallback(void* refCon, uint32_t frames,
                                                  platform::audio::AudioBuffer& buffer) noexcept;
    static void deliver(void* context, const ZKXGraphEventThread::Event& event);
    // Reports the state the chain is in, after the event thread dropped events.
    static void resync(void* context);

    void render(platform::audio::AudioBuffer& buffer) noexcept;
    // Moves from buffering to playing (or back) unless another thread did; true for the thread that did.
    bool changeBuffering(bool buffering) noexcept;
    void fillFromQueue(platform::audio::AudioBuffer& buffer) noexcept;
    void setProgress(float progress) noexcept;
    void report(int event, float value) noexcept;

    ZKXAudioSettings& settings_;

    // The chain, in the order it is built (and destroyed in reverse).
    ZKXIPodEQAU equalizer_;
    ZKXMixerAU mixer_;
    ZKXConverterAU converter_;
    ZKXRemoteIOAU input_;

    // Guarded by callbackLock_; hasCallback_ mirrors "a callback is set" for
    // the render thread, which takes no lock.
    std::mutex callbackLock_;
    EventCallback callback_ = nullptr;
    void* userData_ = nullptr;
    std::atomic<bool> hasCallback_{false};

    std::atomic<bool> playing_{false};
    std::atomic<float> progress_{0.0f};
    // Buffering or playing: the render thread moves it both ways, audioQueued
    // from buffering to playing.
    std::atomic<bool> buffering_{true};
    std::atomic<bool> inputEnded_{false};

    // Render thread only.
    ZKXAudioChunkQueue::ChunkPtr current_;
    uint32_t readPosition_ = 0;
    std::shared_ptr<const std::string> lastHeardText_;

    // Event thread only: "playing" was delivered, and no progress since.
    bool playingDelivered_ = false;

    ZKXGraphEventThread events_;
};
