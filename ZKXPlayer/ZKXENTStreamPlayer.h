#pragma once
// The owner of one stream player core (ZKXStreamPlayer) for one address: it
// opens the core, turns the core's exceptions and FFmpeg error codes into
// platform::Error values, turns the core's numeric events into calls of six
// blocks, starts and stops recordings through the core's reader, and tears
// the core down in the order it needs.
//
//   std::optional<platform::Error> error;
//   auto player = ZKXENTStreamPlayer::streamPlayerWithURL(url, &error);  // blocks: a player queue
//   if (!player) ... error->domain, error->code ...
//   player->blockStateChanged = [](ZKXENTStreamPlayer&, int state, const auto& error) { ... };
//   player->play();
//   ...
//   player->stop();
//
// Blocks and events. Every event of the core reaches one block (see
// handleEvent in the .cpp for the table): 3 blockIsBuffering, 4 and 5
// blockICYMetadata (the text as UTF-8; bytes that are not UTF-8 are read as
// Latin-1, see ZKX::Player::IcyMetadata), 6 blockBuffersSizeChanged, 7 and 8
// blockStateChanged and then reportCurrentPosition / reportDuration, every
// other code blockStateChanged with errorFromFFmpeg of the event's error code.
// Blocks run on the thread that produced the event (the core's decode queue,
// the chain's event thread, or the caller of play for event 8); owners that
// touch the screen move to the main queue themselves. A block that throws is
// logged; the exception goes no further.
//
// Lifetime. The wrapper is shared-owned. The core calls back through a small
// forwarding object that lives exactly as long as the core and that destroy
// disarms before the core is destroyed; the wrapper is kept alive for the
// duration of each call, but such a call is no owner: dropping the owners'
// last reference destroys the wrapper's core there and then, also inside a
// block. Once destroy (or stop, or that drop) has returned, no block is called
// again, and a recording that was running is finished (its last frames and
// tags written), and the core is silent. Its
// reader may still sit in FFmpeg's wait for data, which sees the stop only
// within its 100 ms poll slice: the core is destroyed on the global queue, so
// that a destroy never waits for that (a station chosen while another plays
// starts at once), nor runs inside the core's own callback when a block calls
// destroy, stop or destroyAndRestart. The process waits for the cores still
// being destroyed when it exits.
//
// Threads. streamPlayerWithURL and destroyAndRestart open the address and
// block for up to the core's time-out (30 s): call them on a player queue,
// never the main queue. The other operations may be called from any thread,
// also at the same time: a destroy that comes while destroyAndRestart opens
// the new core wins (the new core is dropped unplayed), two destroys are
// harmless, and a core that was stopped never plays again. Install the blocks
// and blockContext before play; destroy clears them. Never call stop or
// destroy, nor drop the last reference, while holding a lock that a block
// takes: they wait for the blocks running on other threads. Nothing here
// throws but std::bad_alloc.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/Error.h"
#include "platform/text/URL.h"

class ZKXENTStreamPlayer {
    struct Passkey {};

public:
    using ErrorOut = std::optional<platform::Error>*;
    using BufferingBlock = std::function<void(ZKXENTStreamPlayer& player, float progress)>;
    using StateChangedBlock = std::function<void(ZKXENTStreamPlayer& player, int state,
                                                 const std::optional<platform::Error>& error)>;
    using ICYMetadataBlock =
        std::function<void(ZKXENTStreamPlayer& player, const std::string& text, bool received)>;
    using ValueBlock = std::function<void(ZKXENTStreamPlayer& player, float value)>;

    // The domain of the errors reported while playing.
    static constexpr const char* kPlaybackErrorDomain = "Playback";

    // Lets another thread end an open in progress, as a stop ends a read: the
    // open fails at once with its error, and so does one that starts after
    // cancel. Any thread.
    class OpenCancellation {
    public:
        void cancel();

    private:
        friend class ZKXENTStreamPlayer;
        void attach(ZKXStreamPlayer& core);
        void detach();

        std::mutex lock_;
        ZKXStreamPlayer* core_ = nullptr;
        bool cancelled_ = false;
    };

    // A wrapper of a core opened for `url` with its audio stream selected, or
    // none with `error` (when given) filled. `cancellation`, when given, may
    // end the open from another thread. `connected`, when given, is the core
    // to open: one that ZKXStreamPlayer::connect connected to the address
    // already, whose open reads the stream from that connection.
    static std::shared_ptr<ZKXENTStreamPlayer> streamPlayerWithURL(
        const platform::URL& url, ErrorOut error = nullptr, OpenCancellation* cancellation = nullptr,
        std::unique_ptr<ZKXStreamPlayer> connected = nullptr);
    // A core opened for `url` (a file address opens its path, any other its
    // absolute text) with its audio stream selected; none with `error` (when
    // given) filled from the core's exception.
    static std::unique_ptr<ZKXStreamPlayer> CppStreamPlayerWithURL(
        const platform::URL& url, ErrorOut error, OpenCancellation* cancellation = nullptr,
        std::unique_ptr<ZKXStreamPlayer> connected = nullptr);
    // The wrapper of `streamPlayer` (none when there is no core), remembering
    // `error` as the error of the core's creation. The answer is the owners'
    // reference: when its last copy goes, the wrapper is destroyed.
    static std::shared_ptr<ZKXENTStreamPlayer> initWithStreamPlayer(
        std::unique_ptr<ZKXStreamPlayer> streamPlayer, platform::URL streamURL,
        std::optional<platform::Error> error);

    // The exception's domain name and code, its message as the description
    // (empty when the message is not valid UTF-8).
    static platform::Error errorFromZKXException(const ZKX::Exception& exception);
    // Domain "Playback", the code, FFmpeg's text for it; none for 0.
    static std::optional<platform::Error> errorFromFFmpeg(int ffmpegError);
    static platform::URL urlFromSTDString(const std::string& path, bool isDirectory);
    // True when a directory exists at the address's path or could be made
    // (with the directories above it); otherwise false with `error` (when
    // given) filled with the file system's error, also when a file is in the way.
    static bool createDirectory(const platform::URL& url, ErrorOut error);

    ZKXENTStreamPlayer(Passkey, platform::URL streamURL, std::optional<platform::Error> error);
    ZKXENTStreamPlayer(const ZKXENTStreamPlayer&) = delete;
    ZKXENTStreamPlayer& operator=(const ZKXENTStreamPlayer&) = delete;

    // Connects the core's events to the blocks and starts it; event 8 is
    // delivered before play returns. Nothing without a core.
    void play();
    // The same as destroy.
    void stop();
    void seekTo(float seconds);
    // Replaces the core by a freshly opened one for URL() and plays it. When
    // the new core cannot be made, the wrapper is left without one and
    // blockStateChanged gets state -1 with the error (also kept in m_error()).
    // Nothing without a core, and nothing more once a destroy came during the
    // open.
    void destroyAndRestart();
    // Clears the core's callback, finishes a running recording, destroys the
    // core (which stops it and waits for its decode loop), then drops
    // blockContext and the six blocks.
    void destroy();

    // Starts recording into `directory` (made when missing) with files named
    // after `filenamePrefix`; answers the recording's file address, the running
    // recording's address when one runs already, or none (with `error` filled
    // when the directory cannot be made or the recorder cannot open its file).
    std::optional<platform::URL> startRecording(const platform::URL& directory,
                                                const std::string& filenamePrefix, ErrorOut error = nullptr);
    // Stops a running recording, closing its file; clears isRecording.
    void stopRecording();
    // A recording was started and has not stopped: neither by stopRecording,
    // nor with the core, nor by a failed write of its file.
    bool isRecording() const;
    // The running recording stopped because its file could not be written (a
    // full disk); stays true until stopRecording or the next startRecording.
    bool recordingFailed() const;

    platform::URL URL() const;
    // The error of the last creation of the core (initial or restart).
    std::optional<platform::Error> m_error() const;

    // The owner's object, for the owner's blocks; the wrapper does not read it.
    std::weak_ptr<void> blockContext;
    BufferingBlock blockIsBuffering;
    StateChangedBlock blockStateChanged;
    ICYMetadataBlock blockICYMetadata;
    ValueBlock blockBuffersSizeChanged;
    ValueBlock reportCurrentPosition;
    ValueBlock reportDuration;

private:
    struct EventTarget;
    struct Session;
    using Core = std::shared_ptr<Session>;

    static void streamPlayerEvent(void* userData, int event, float value, int ffmpegError,
                                  const char* text) noexcept;
    void handleEvent(int event, float value, int ffmpegError, const char* text);
    // A session of `core` whose events reach this wrapper.
    Core makeSession(std::unique_ptr<ZKXStreamPlayer> core);
    // Disarms the session's target, finishes its recording and destroys it
    // (elsewhere when called from inside its own callback).
    static void destroySession(Core session);
    Core currentCore() const;
    // A copy of `block`, taken under blocksLock_.
    template <class Block>
    Block blockCopy(const Block& block) const;

    // The wrapper as the core's calls hold it, apart from its owners.
    std::weak_ptr<ZKXENTStreamPlayer> self_;

    mutable std::mutex lock_;
    Core core_;
    platform::URL url_;
    std::optional<platform::Error> error_;
    // Counts destroys: a restart whose open began before one drops its core.
    uint64_t destroys_ = 0;
    // The thread reporting a failed restart to blockStateChanged, none
    // without one; a destroy on another thread waits for its end.
    std::thread::id failureReporter_;
    std::condition_variable failureReported_;

    // The blocks against destroy clearing them while a core's event reads them.
    mutable std::mutex blocksLock_;

    // The running recording of the current core's reader, none without one.
    // Cleared before the recording stops or the core is destroyed.
    mutable std::mutex recordingLock_;
    ZKXAudioStreamRecorder* recorder_ = nullptr;
};
