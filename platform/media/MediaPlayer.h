#pragma once
// Our stand-in for the platform's media player, used where the system plays
// through it instead of its own stream player: HTTP Live Streaming addresses,
// podcast episodes and the user's recordings. It decodes its item with FFmpeg
// (MediaDecoder) on a decode thread of its own into a buffer of a few seconds,
// and plays that through an audio output (the same sinks as the stream
// player's chain) at the player's rate and volume, with the item's volume
// ramps.
//
//   auto player = MediaPlayer::playerWithURL(url);
//   auto item = player->currentItem();               // none: the address is refused
//   auto status = item->addObserver(MediaPlayerItem::Key::Status, [](auto& item, auto) { ... });
//   player->play();                                   // plays once the item is ready
//   player->seekToTime(30, [](bool finished) { ... });
//
// Loading starts when the player is made. The item becomes ready to play
// once its audio stream is open (or fails, with an error); its buffer is
// "full" once kPlaybackThreshold seconds are buffered (or the whole rest of
// the item), and "empty" when playback ran out of audio before the end, which
// clears "full" until it fills again. Playing to the end reports the item's
// end once. A read failure after the item was ready fails the item.
//
// While the item loads or fills its buffer, and while it plays (rate 1, not
// yet played to its end), the player is the outside world's work in
// progress: a stream (platform/runloop/OutsideWork.h) named by the item's
// address, counted from the moment the player is made or play() returns.
//
// Threads: every member may be called from any thread. Observers and seek
// completions run on the player's event queue (serial, in order). The
// destructor stops decoding and output and waits for both; it may run on any
// thread, the event queue included. Nothing here throws but std::bad_alloc
// and std::system_error (threads that cannot start, when the player is made).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/media/MediaPlayerItem.h"
#include "platform/text/URL.h"

namespace platform::media {

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
    struct Passkey {};

public:
    using SeekCompletion = std::function<void(bool finished)>;

    // Seconds of audio buffered before playback starts or resumes.
    static constexpr double kPlaybackThreshold = 1.0;
    // Seconds of decoded audio held at most.
    static constexpr double kBufferSeconds = 5.0;

    // A player of the item made for `url`; its current item is none for an
    // address the player does not open (see MediaPlayerItem).
    static std::shared_ptr<MediaPlayer> playerWithURL(const URL& url);
    static std::shared_ptr<MediaPlayer> playerWithPlayerItem(std::shared_ptr<MediaPlayerItem> item);

    explicit MediaPlayer(Passkey);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    std::shared_ptr<MediaPlayerItem> currentItem() const { return item_; }

    // Rate 1 (plays as soon as the buffer allows) and 0.
    void play();
    void pause();
    float rate() const;

    // 0.0 to 1.0 (values outside are clamped); 1.0 at first.
    void setVolume(float volume);
    float volume() const;

    // Moves playback to `seconds` of the item. The completion gets true once
    // the item is there, false when a later seek replaced this one or the item
    // cannot seek.
    void seekToTime(double seconds, SeekCompletion completion = nullptr);

    // Kept for the callers that set it; there is no external playback here.
    void setAllowsExternalPlayback(bool allows);
    bool allowsExternalPlayback() const;

    // Seconds of decoded audio waiting to be played (a test watches the decoder get ahead).
    double bufferedSeconds() const;

private:
    friend class MediaPlayerItem;
    struct Engine;

    // The item's time and audio mix, through the player that plays it.
    double currentTime() const;
    void audioMixChanged(const AudioMix& mix);

    std::shared_ptr<MediaPlayerItem> item_;
    std::shared_ptr<Engine> engine_;
    mutable std::mutex mutex_;
    bool allowsExternalPlayback_ = true;
};

}  // namespace platform::media
