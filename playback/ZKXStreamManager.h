#pragma once
// The stream manager: the process-wide facade through which a station is
// played and recorded. Given a station identifier it builds the candidate list
// (the cached address first, else the catalogue's streams), runs one station
// player (ZKXENTPlayer) at a time and turns its events into two codes, the
// player status and the record status, the last song title, the stream cache
// and the listening statistics, all reported to one delegate.
//
//   auto manager = ZKXStreamManager::sharedInstance();
//   manager->setDelegate(soundManager);
//   manager->playStreamFromRadioID(9101);   // 100, 200 ..., 1, titles ...
//   manager->stopStream();                  // streamDidStopWithResetMessage(true), 0
//
// Threads: every public operation is called on the main queue, and every
// delegate call is made there. The station player reports on the player
// core's threads; the manager moves each of its events to the main queue
// before it touches a field, the cache or the record status, and drops what a
// player that is no longer the current one reports (a late title of the
// previous station is never shown for the new one). Nothing here throws but
// std::bad_alloc and std::system_error.

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXPlayer/ZKXENTPlayer.h"
#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "platform/text/URL.h"

class ZKXStreamManagerDelegate : public platform::Protocol {
public:
    // Status 100.
    virtual void streamDidStartLoading() = 0;
    // The stream stopped: `reset` is true for a stop, false after an error.
    virtual void streamDidStopWithResetMessage(bool reset) = 0;
    // Status 1; the object is the position (std::int64_t) of the stream in
    // the station's list, empty when it has none.
    virtual void streamDidStartPlayingObject(const std::any& object) = 0;
    // Status -1, before the stop.
    virtual void streamDidReceiveError(const std::string& error) = 0;
    // Never sent by the stream manager.
    virtual void streamDidComplete() = 0;
    // Status 200, with 0 to 99.
    virtual void streamIsBufferingWithPercentage(std::int32_t percentage) = 0;
    // A new song title (capitalised), and after each status 1 the last one.
    virtual void streamDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) = 0;
    virtual void recordStateChanged(std::int32_t status) = 0;

    // Optional: "streamDidStartPlayingObjectWithExtendedInfo:title:subtitle:",
    // sent instead of streamDidStartPlayingObject when implemented.
    virtual void streamDidStartPlayingObjectWithExtendedInfo(const std::any& object,
                                                             const std::optional<std::string>& title,
                                                             const std::optional<std::string>& subtitle) {}
    // Optional: "didCompleteRecordingWithFilePath:".
    virtual void didCompleteRecordingWithFilePath(const std::string& path) {}
    // Optional: "streamDidReceiveCurrentPosition:".
    virtual void streamDidReceiveCurrentPosition(float seconds) {}
    // Optional: "streamDidReceiveDuration:".
    virtual void streamDidReceiveDuration(float seconds) {}
};

class ZKXStreamManager : public std::enable_shared_from_this<ZKXStreamManager> {
public:
    // Player status.
    static constexpr std::int32_t kStatusError = -1;
    static constexpr std::int32_t kStatusStopped = 0;
    static constexpr std::int32_t kStatusPlaying = 1;
    static constexpr std::int32_t kStatusStreamFinished = 2;
    static constexpr std::int32_t kStatusLoading = 100;
    static constexpr std::int32_t kStatusBuffering = 200;

    // Record status.
    static constexpr std::int32_t kRecordIdle = 0;
    static constexpr std::int32_t kRecordRecording = 1;
    static constexpr std::int32_t kRecordNotPossible = 2;
    static constexpr std::int32_t kRecordRecordable = 3;
    static constexpr std::int32_t kRecordAutomatic = 4;

    // What the user sees when no candidate of a station plays.
    static constexpr const char* kTryOtherRadioError = "Error: Try other radio.";

    static std::shared_ptr<ZKXStreamManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXStreamManager>::ScopedReplacement;

    ZKXStreamManager() = default;
    ~ZKXStreamManager();
    ZKXStreamManager(const ZKXStreamManager&) = delete;
    ZKXStreamManager& operator=(const ZKXStreamManager&) = delete;

    // Plays the station, its cached address first. A station without streams
    // changes nothing but tearing the current player down.
    void playStreamFromRadioID(std::uint64_t radioID);
    void playStreamFromRadioID(std::uint64_t radioID, bool readStreamDataFromCache);
    // Plays a given candidate list (the cache is neither read nor written).
    void playStreamMasterList(std::shared_ptr<ZKXENTPlayerStreamMasterList> list);
    // Stops the recording and the stream: streamDidStopWithResetMessage(true), status 0.
    void stopStream();
    // Only while playing.
    void seekTo(float seconds);

    std::int32_t currentPlayerStatus() const { return currentPlayerStatus_; }
    std::int32_t currentRecordStatus() const { return currentRecordStatus_; }
    void setCurrentPlayerStatus(std::int32_t status);
    void setCurrentPlayerStatus(std::int32_t status, const platform::Error& error);
    void setCurrentPlayerStatus(std::int32_t status, const std::optional<std::string>& error);
    void setCurrentRecordStatus(std::int32_t status);

    // The last title accepted from the stream, as received; empty after each
    // play by station identifier, none before the first.
    const std::optional<std::string>& lastMetaInfo() const { return lastMetaInfo_; }
    void setLastMetaInfo(std::optional<std::string> title) { lastMetaInfo_ = std::move(title); }
    const std::shared_ptr<ZKXENTPlayer>& player() const { return player_; }
    void setPlayer(std::shared_ptr<ZKXENTPlayer> player) { player_ = std::move(player); }
    // An address the manager owns; nothing in the system reads or writes it.
    const std::optional<platform::URL>& lastPlayedURL() const { return lastPlayedURL_; }
    void setLastPlayedURL(std::optional<platform::URL> url) { lastPlayedURL_ = std::move(url); }
    std::shared_ptr<ZKXStreamManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(platform::WeakDelegate<ZKXStreamManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
        positionsWanted_ = delegate_.respondsTo("streamDidReceiveCurrentPosition:");
    }

    // Recording (into the user's Documents directory).
    void startRecordStream();
    void startRecordStreamAuto();
    void startRecordStreamWithFileNamePrefix(const std::string& prefix);
    void startRecordForMetaInfo(const std::string& title);
    void stopRecordStream();
    void stopRecordStreamWithStatusChange(bool statusChange);
    void disableRecord();
    bool isSplitRecordEnabled() const;
    bool isAutoRecordEnabled() const { return currentRecordStatus_ == kRecordAutomatic; }

    // Song titles: the StreamTitle field of an ICY metadata text, as
    // "StreamTitle='(.*?)';" finds it on one line; none without one, for an
    // empty one, or for one that holds markup ("<" and later ">").
    static std::optional<std::string> songTitleFromMetadata(std::string_view text);
    // Every word's first letter in upper case, its other letters in lower
    // case; words are delimited by white space (UTF-8, Unicode case mapping).
    static std::string capitalizedString(std::string_view text);

private:
    using ErrorHook = std::function<void(ZKXENTPlayer& player)>;
    using PlayerWork = std::function<void(ZKXStreamManager& self, ZKXENTPlayer& player)>;

    void createPlayerForRadioID(std::uint64_t radioID, bool readStreamDataFromCache);
    std::shared_ptr<ZKXENTPlayer> createPlayerForStreamMasterList(
        std::shared_ptr<ZKXENTPlayerStreamMasterList> list, bool saveLastOpenStreamURL, ErrorHook onError);
    void setPlayerBlocks();
    void destroyCurrentPlayer();

    // The state handler's work, on the main queue.
    void playerStateChanged(ZKXENTPlayer& player, int state, const ZKXENTPlayer::Info& info,
                            bool saveLastOpenStreamURL, const ErrorHook& onError);
    void playerWorkCompleted(ZKXENTPlayer& player, bool saveLastOpenStreamURL);
    void receivedMetadata(const std::string& text, bool received);
    void stopSteps(std::int32_t requested, bool attemptsSaved);
    void reportPlaying();
    bool isCurrent(const ZKXENTPlayer& player) const { return player_.get() == &player; }
    // Runs `work` later on the main queue, while the manager exists and
    // `player` is still the current one.
    void onMainWhileCurrent(ZKXENTPlayer& player, PlayerWork work);

    platform::WeakDelegate<ZKXStreamManagerDelegate> delegate_;
    // Whether the delegate takes positions: the player reports one with every packet, which
    // reaches the main queue only when someone there needs it.
    std::atomic<bool> positionsWanted_ = false;
    std::atomic<std::int32_t> currentPlayerStatus_ = kStatusStopped;
    std::atomic<std::int32_t> currentRecordStatus_ = kRecordIdle;
    std::optional<std::string> lastMetaInfo_;
    std::shared_ptr<ZKXENTPlayer> player_;
    std::optional<platform::URL> lastPlayedURL_;
    // Counts the play requests and stops: a replay queued for an older one is dropped.
    std::uint64_t playRequest_ = 0;
    // Set once the current play request replayed its station after an error.
    bool replayedAfterError_ = false;
};
