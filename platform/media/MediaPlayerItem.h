#pragma once
// One item of the platform's media player (our stand-in for it): the address
// to play and what can be observed of it while a MediaPlayer plays it: its
// status (unknown, ready to play, failed with an error), whether its playback
// buffer ran empty or is full enough to play on, its length and time, its
// audio tracks, and its audio mix (volume ramps).
//
// Observers register for one key and are called on the player's event queue
// (a serial queue of its own) each time the value changes, in the order the
// changes happened; kDidPlayToEndTime is called once the item has played to
// its end. Dropping the returned token removes the observer: after that it is
// not called again, and a call in flight on the event queue has returned
// (never drop it while holding a lock the observer takes, unless on the event
// queue itself).
//
// Which addresses make an item: network addresses (http, https, mms, mmsh,
// mmst, rtsp, rtmp, rtmps), and file addresses of files inside the recordings
// directory (DirectoryLocations); any other address makes none.
//
// Thread-safe: every member may be called from any thread. Nothing here
// throws but std::bad_alloc.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/media/AudioMix.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/text/URL.h"

namespace platform::media {

class MediaPlayer;

class MediaPlayerItem : public std::enable_shared_from_this<MediaPlayerItem> {
    struct Passkey {};

public:
    enum class Status { Unknown, ReadyToPlay, Failed };
    enum class Key { Status, PlaybackBufferEmpty, PlaybackBufferFull, DidPlayToEndTime };
    using Observer = std::function<void(MediaPlayerItem& item, Key key)>;
    using Observation = NotificationCenter::Token;

    // The domain of the errors of failed items; the code is FFmpeg's.
    static constexpr const char* kErrorDomain = "MediaPlayer";

    // An item for `url`, or none for an address the player does not open.
    static std::shared_ptr<MediaPlayerItem> playerItemWithURL(const URL& url);

    MediaPlayerItem(Passkey, URL url, std::string openAddress, bool localFile);

    const URL& url() const { return url_; }
    Status status() const;
    // Why the item failed; none unless the status is Failed.
    std::optional<Error> error() const;
    bool isPlaybackBufferEmpty() const;
    bool isPlaybackBufferFull() const;
    // The length in seconds; none while unknown and for a live item.
    std::optional<double> duration() const;
    // The time of the audio that plays now, in seconds of the item.
    double currentTime() const;
    // The identifiers of the audio tracks of the item's media, once it is ready.
    std::vector<int> audioTrackIDs() const;

    // The volume ramps applied while the item plays; takes effect at once.
    void setAudioMix(AudioMix mix);
    AudioMix audioMix() const;

    [[nodiscard]] Observation addObserver(Key key, Observer observer);

private:
    friend class MediaPlayer;

    static const char* keyName(Key key);

    // For the player that plays the item. The setters answer whether the
    // value changed; notify posts on the calling thread (the event queue).
    bool setStatus(Status status, std::optional<Error> error);
    bool setBufferEmpty(bool empty);
    bool setBufferFull(bool full);
    void setReady(std::optional<double> duration, std::vector<int> audioTracks);
    void notify(Key key);

    const URL url_;
    // What FFmpeg opens: the address, or the file's path.
    const std::string openAddress_;
    const bool localFile_;

    mutable std::mutex mutex_;
    Status status_ = Status::Unknown;
    std::optional<Error> error_;
    bool bufferEmpty_ = true;
    bool bufferFull_ = false;
    std::optional<double> duration_;
    std::vector<int> audioTracks_;
    AudioMix audioMix_;
    // Set by the player that plays the item, for currentTime and the mix.
    std::weak_ptr<MediaPlayer> player_;

    NotificationCenter observers_;
};

}  // namespace platform::media
