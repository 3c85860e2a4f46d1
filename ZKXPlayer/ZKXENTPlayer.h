#pragma once
// The station player: plays one play request of a station. It walks the
// candidate list (ZKXENTPlayerStreamMasterList): takes the next master,
// resolves its playlist, opens each concrete stream on a player queue of its
// own through the stream-player wrapper (ZKXENTStreamPlayer) and plays it; a
// stream that cannot be opened, or that plays to its end, makes it go on with
// the next candidate. An ".m3u8" master is played by the live-streaming player
// (ZKXAVPlayer) instead. Every stream tried is kept with the record of its
// attempt (testedStreams) for the statistics. It restarts the current stream
// when the network comes back after a loss (until the first stream end of the
// request), and records to MP3 files on request.
//
//   auto player = ZKXENTPlayer::playerWithStreamMasterList(list, manager, nullptr,
//       [](ZKXENTPlayer& p, int state, const ZKXENTPlayer::Info& info) { ... },
//       [](ZKXENTPlayer& p) { ... no candidate left ... });
//   player->setPlayerGotNewICYMetadata(...);
//   ...
//   player->stop();
//
// States passed to playerStateChanged: kStatePlaying (the wrapper's address,
// or nothing for a live-streaming address), kStateFinished (the stream ended;
// the next candidate follows unless the player was stopped), kStateError
// (nothing from the core, the error from the live-streaming player; the
// player goes on by itself only after a live-streaming error), kStateStopped.
//
// After kStateFinished the player queues its next choice on the main queue:
// an owner that drops the rest of the finished stream's group
// (ZKXENTPlayerStreamMaster::removeReplacedStreamsByID) does so on the main
// queue, from the state handler or queued there by it, and it is done first.
//
// Threads: create, walk, stop, record and seek on the main queue. The blocks
// run where the events arise: the core's threads (decode queue, the chain's
// event thread), the live-streaming player's event queue, the main queue for
// the end of the walk; an owner moves to the main queue what it shows. The
// reachability monitor calls on a queue of its own, where the restart runs.
// The open of a stream never holds a lock, and a player stopped during an
// open never starts playing what the open brings. Nothing here throws but
// std::bad_alloc and std::system_error (queues that cannot start).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ZKXPlayer/ZKXAVPlayer.h"
#include "ZKXPlayer/ZKXENTPlayerStreamMaster.h"
#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/network/Reachability.h"

class ZKXENTPlayer : public ZKXAVPlayerProtocol, public std::enable_shared_from_this<ZKXENTPlayer> {
    struct Passkey {};

public:
    static constexpr int kStateError = -1;
    static constexpr int kStateStopped = 0;
    static constexpr int kStatePlaying = 1;
    static constexpr int kStateFinished = 2;

    // The file-name prefix before any recording, and the one used when a
    // recording's prefix gives nothing.
    static constexpr const char* kInitialRecordingPrefix = "rec_";
    static constexpr const char* kDefaultRecordingPrefix = "Orbelin";

    // What comes with a state: the wrapper's address, an error, or nothing.
    using Info = std::variant<std::monostate, platform::URL, platform::Error>;
    using ValueBlock = std::function<void(ZKXENTPlayer& player, float value)>;
    using ICYMetadataBlock =
        std::function<void(ZKXENTPlayer& player, const std::string& text, bool received)>;
    using StateChangedBlock = std::function<void(ZKXENTPlayer& player, int state, const Info& info)>;
    using PlayerBlock = std::function<void(ZKXENTPlayer& player)>;
    using List = ZKXENTPlayerStreamMasterList;
    using Stream = std::shared_ptr<ZKXENTPlayerStream>;

    // A player that starts on the list's first candidate at once; none when
    // the list is absent or empty. The ready block is not used.
    static std::shared_ptr<ZKXENTPlayer> playerWithStreamMasterList(std::shared_ptr<List> list,
                                                                    std::weak_ptr<void> playerContextData,
                                                                    PlayerBlock playerIsReady,
                                                                    StateChangedBlock playerStateChanged,
                                                                    PlayerBlock playerWorkCompleted);

    explicit ZKXENTPlayer(Passkey);
    ~ZKXENTPlayer() override;
    ZKXENTPlayer(const ZKXENTPlayer&) = delete;
    ZKXENTPlayer& operator=(const ZKXENTPlayer&) = delete;

    // Picks the next stream and plays it; playerWorkCompleted when none is left.
    void playNextStream();
    void pickNextStream(std::function<void(Stream stream)> completion);
    // Opens the last tested stream on a new player queue; runs `block` once it
    // is open, then plays it. An open that fails goes on with the next stream.
    void play(std::function<void()> block);
    // Opens `stream` (blocking) and installs this player's blocks; none when it fails.
    std::shared_ptr<ZKXENTStreamPlayer> createStreamPlayerForStream(const Stream& stream);
    void stop();
    void seekTo(float seconds);
    void destroyCurrentStreamPlayer();

    // Records the current stream, and every further stream of the request,
    // into `directoryPath` as "<prefix> - <date and time>.mp3" (see
    // ZKX::Player::RecordingFileName). Nothing without a current stream.
    void recordInPath(const std::string& directoryPath, const std::optional<std::string>& prefix);
    void stopRecord();
    // `text` without the marks a file name must not hold; none when nothing
    // is left or it is too long.
    static std::optional<std::string> sanitizeFileNameString(std::string_view text);
    static std::string currentFormatedDate();

    // One playback statistics event per tested stream (or per stream that did not fail).
    void saveStateOfTestedStreams() const;
    void saveStateOfSuccededStreams() const;

    bool isRecording() const;
    // Recording, but the current stream's file could not be written (a full
    // disk): nothing is being recorded any more.
    bool recordingFailed() const;
    bool isReachable() const;
    bool playerIsActive() const;
    std::vector<platform::URL> recordedFiles() const;
    // The recorded files that could not be written whole (a full disk): each
    // ends where its write failed.
    std::vector<platform::URL> failedRecordedFiles() const;
    std::vector<Stream> testedStreams() const;
    std::shared_ptr<ZKXAVPlayer> avPlayer() const;
    std::shared_ptr<ZKXENTStreamPlayer> streamPlayer() const;
    std::shared_ptr<ZKXENTPlayerStreamMaster> currentStreamMaster() const;
    std::shared_ptr<List> streamMasterList() const;
    std::weak_ptr<void> playerContextData() const;
    std::string namePrefixForRecordedFiles() const;
    std::string directoryPathForRecordedFiles() const;
    std::shared_ptr<platform::Reachability> reachability() const { return reachability_; }

    void setPlayerIsBufferingBlock(ValueBlock block);
    void setPlayerBuffersSizeChanged(ValueBlock block);
    void setPlayerGotNewICYMetadata(ICYMetadataBlock block);
    void setPlayerStateChanged(StateChangedBlock block);
    void setPlayerWorkCompleted(PlayerBlock block);
    void setPlayerReportCurrentPosition(ValueBlock block);
    void setPlayerReportDuration(ValueBlock block);

    // ZKXAVPlayerProtocol, for the live-streaming player of the current master.
    void streamDidStartLoading() override;
    void streamIsBufferingWithPercentage(int percentage) override;
    void streamDidStartPlayingObject(const std::any& object) override;
    void streamDidStopWithResetMessage(bool reset) override;
    void streamDidReceiveError(const platform::Error& error) override;
    void streamDidComplete() override;

private:
    struct Blocks {
        ValueBlock buffering;
        ValueBlock buffersSize;
        ICYMetadataBlock icyMetadata;
        StateChangedBlock stateChanged;
        PlayerBlock workCompleted;
        ValueBlock position;
        ValueBlock duration;
    };

    // Copies of the blocks, taken under the lock.
    Blocks blocks() const;
    Stream lastTestedStream() const;
    void reportState(int state, const Info& info);
    void reportWorkCompleted();
    // The wrapper's events of the attempt at `stream`.
    void wrapperStateChanged(ZKXENTStreamPlayer& wrapper, const Stream& stream, int state,
                             const std::optional<platform::Error>& error);
    void streamEnded();
    // Starts a file for the current stream while recording (on the player queue).
    void recordCurrentStream();
    std::optional<platform::URL> startRecordingFile(const std::shared_ptr<ZKXENTStreamPlayer>& wrapper);
    // Adds the current stream's file to the failed ones when its recording
    // stopped on a failed write. Under mutex_.
    void noteFailedRecordingLocked();
    void startReachability();
    void clearReachabilityBlocks();
    void networkBecameReachable();

    mutable std::mutex mutex_;
    bool recording_ = false;
    bool reachable_ = true;
    bool active_ = true;
    // Set by stop: the walk never resumes.
    bool stopped_ = false;
    std::weak_ptr<void> playerContextData_;
    std::shared_ptr<ZKXENTPlayerStreamMaster> currentStreamMaster_;
    Blocks blocks_;
    std::vector<platform::URL> recordedFiles_;
    std::vector<platform::URL> failedRecordedFiles_;
    std::vector<Stream> testedStreams_;
    std::shared_ptr<ZKXAVPlayer> avPlayer_;
    std::shared_ptr<ZKXENTStreamPlayer> streamPlayer_;
    std::shared_ptr<List> streamMasterList_;
    std::string namePrefixForRecordedFiles_ = kInitialRecordingPrefix;
    std::string directoryPathForRecordedFiles_;
    std::shared_ptr<platform::Reachability> reachability_;
};
