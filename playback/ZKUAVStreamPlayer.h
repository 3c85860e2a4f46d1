#pragma once
// The episode player: plays one item with a seek position (a podcast episode,
// a recording, a chart song's preview) through the platform's media player
// (platform::media::MediaPlayer) on behalf of the sound manager, which makes
// one for each item and closes it when something else plays.
//
// It reports loading, the start of sound, buffering, the position ten times a
// second, the end of the item and errors to its delegate
// (ZKUAVStreamPlayerProtocol); it fades the item in over its first 5 s and out
// over its last 5 s, and seeks on request, holding the position reports until
// the seek has completed.
//
//   auto player = ZKUAVStreamPlayer::initPlayerWithURL("https://host/ep%2001.mp3", delegate);
//   player->seekToTime(120);
//   ...
//   player->destroyAndUnsbscribe();
//
// Threads: everything runs on the main queue: call it there; the media
// player's observations and seek completions are moved there, and the delegate
// is called there. Nothing here throws but std::bad_alloc and
// std::system_error (the media player's threads).

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/media/MediaPlayer.h"
#include "platform/runloop/Timer.h"

// What the episode player tells the sound manager. Every operation is sent
// only when the receiver says it implements it (respondsToSelector with the
// selector named beside it), the required ones too.
class ZKUAVStreamPlayerProtocol : public platform::Protocol {
public:
    // "streamDidStartLoading": a valid address is about to be loaded.
    virtual void streamDidStartLoading() = 0;
    // "streamIsBufferingWithPercentage:": the playback buffer ran empty; always 0.
    virtual void streamIsBufferingWithPercentage(int32_t percentage) = 0;
    // "streamDidStartPlayingObject:": the item is ready, or its buffer is full
    // again while playing is wanted; always with no object.
    virtual void streamDidStartPlayingObject(const std::any& object) = 0;
    // "streamDidStopWithResetMessage:": never sent by this player.
    virtual void streamDidStopWithResetMessage(bool reset) = 0;
    // "streamDidReceiveError:": the address is invalid, the media player has
    // no item, or the item failed; always with no error.
    virtual void streamDidReceiveError(const std::optional<platform::Error>& error) = 0;
    // "streamDidComplete": the item played to its end.
    virtual void streamDidComplete() = 0;
    // "updateScrubbableCurrentTime:andTotalTime:" (optional): the position and
    // the length in seconds (0 and 0 without an item).
    virtual void updateScrubbableCurrentTime(double currentTime, double totalTime) {}
};

class ZKUAVStreamPlayer : public std::enable_shared_from_this<ZKUAVStreamPlayer> {
    struct Passkey {};

public:
    static constexpr platform::Clock::Duration kProgressInterval = std::chrono::milliseconds(100);

    // Made on the main queue; starts loading `url` at once and plays as soon as it can.
    static std::shared_ptr<ZKUAVStreamPlayer> initPlayerWithURL(
        const std::string& url, std::weak_ptr<ZKUAVStreamPlayerProtocol> delegate);

    explicit ZKUAVStreamPlayer(Passkey);
    ~ZKUAVStreamPlayer();
    ZKUAVStreamPlayer(const ZKUAVStreamPlayer&) = delete;
    ZKUAVStreamPlayer& operator=(const ZKUAVStreamPlayer&) = delete;

    // Loads `url` in place of the current item; bytes an address cannot hold
    // are escaped first (escapes already there are kept).
    void createPlayerWithURL(const std::string& url, bool autoPlay);

    bool isPlaying() const { return playing_; }
    bool autoPlay() const { return autoPlay_; }
    const std::shared_ptr<platform::media::MediaPlayer>& tracksPlayer() const { return tracksPlayer_; }

    void play();
    void pause();
    // Pauses at the start of the item.
    void stop();
    // Progress reports stop until the seek completes.
    void seekToTime(double seconds);
    // Seeks when `seconds` is above 0; progress reports stop until it is there.
    void setElapsedTime(double seconds);

    // The position in seconds (0 without an item).
    double elapsedTime() const;
    // The length in whole seconds (0 without an item or while it is unknown).
    uint32_t totalTime() const;
    void setVolume(float volume);
    // Whether the item is not ready to play (also while it loads, and without one).
    bool hasError() const;

    void startUpdateProgress();
    void stopUpdateProgress();
    void updateProgress();

    // Reports an error to the delegate (when it takes errors) and stops playing.
    void comunicateError();
    void applyFades();
    void startPlaying();
    void playerItemDidReachEnd();

    // Stops progress and drops the media player: no later event of it is reported.
    void destroyAndUnsbscribe();
    void destroyPlayer();

private:
    using Item = platform::media::MediaPlayerItem;

    void observeValue(const std::shared_ptr<Item>& item, Item::Key key);
    // Hands `key` of `item` to observeValue() on the main queue, when the player is still there.
    static void postObservation(std::weak_ptr<ZKUAVStreamPlayer> weak, std::shared_ptr<Item> item,
                                Item::Key key);
    void seekAndResumeProgress(double seconds);

    bool playing_ = true;
    bool autoPlay_ = true;
    platform::WeakDelegate<ZKUAVStreamPlayerProtocol> delegate_;
    std::shared_ptr<platform::media::MediaPlayer> tracksPlayer_;
    std::vector<Item::Observation> observations_;
    // The settled status of the current item already acted on (an item reports it once, but it
    // is also looked at when observing starts).
    Item::Status statusHandled_ = Item::Status::Unknown;
    platform::Timer statusBarTimer_;
    // Counts seeks, so that only the latest one's completion resumes progress.
    uint64_t seeks_ = 0;
};
