/*
 * Turns an address into a playable item and keeps the state that can be observed of it. The
 * factory picks the string to open and fixes it for the item's life; what changes later sits
 * behind one mutex, written by the private setters and read by the getters. Storing and announcing
 * are separate steps: a setter only reports whether its value changed, and notify posts the key,
 * after which observers read the new value back through the getters.
 */
#include "platform/media/MediaPlayerItem.h"

#include <array>
#include <cctype>
#include <string_view>

#include "platform/media/MediaPlayer.h"
#include "platform/storage/DirectoryLocations.h"
#include "platform/text/Text.h"

namespace platform::media {

namespace {

constexpr std::array<std::string_view, 8> kNetworkSchemes = {"http", "https", "mms",  "mmsh",
                                                             "mmst", "rtsp",  "rtmp", "rtmps"};

std::string schemeOf(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return {};
    return asciiLowercased(std::string_view(address).substr(0, colon));
}

}  // namespace

std::shared_ptr<MediaPlayerItem> MediaPlayerItem::playerItemWithURL(const URL& url) {
    if (url.isFileURL()) {
        // The user's own recordings, and nothing else of the file system.
        if (!DirectoryLocations::isInsideRecordDirectory(url.path())) return nullptr;
        return std::make_shared<MediaPlayerItem>(Passkey{}, url, url.path(), true);
    }
    const std::string scheme = schemeOf(url.absoluteString());
    for (const auto allowed : kNetworkSchemes) {
        if (scheme != allowed) continue;
        // FFmpeg opens mms addresses through its mmsh protocol.
        std::string address = url.absoluteString();
        if (scheme == "mms") address = "mmsh" + address.substr(3);
        return std::make_shared<MediaPlayerItem>(Passkey{}, url, std::move(address), false);
    }
    return nullptr;
}

MediaPlayerItem::MediaPlayerItem(Passkey, URL url, std::string openAddress, bool localFile)
    : url_(std::move(url)), openAddress_(std::move(openAddress)), localFile_(localFile) {}

const char* MediaPlayerItem::keyName(Key key) {
    switch (key) {
        case Key::Status:
            return "status";
        case Key::PlaybackBufferEmpty:
            return "playbackBufferEmpty";
        case Key::PlaybackBufferFull:
            return "playbackBufferFull";
        case Key::DidPlayToEndTime:
            return "didPlayToEndTime";
    }
    return "";
}

MediaPlayerItem::Status MediaPlayerItem::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<Error> MediaPlayerItem::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool MediaPlayerItem::isPlaybackBufferEmpty() const {
    std::lock_guard lock(mutex_);
    return bufferEmpty_;
}

bool MediaPlayerItem::isPlaybackBufferFull() const {
    std::lock_guard lock(mutex_);
    return bufferFull_;
}

std::optional<double> MediaPlayerItem::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

double MediaPlayerItem::currentTime() const {
    // Declared outside the locked block so that the player is called, and this reference to it
    // dropped, after mutex_ is released. Without a living player the time is 0.
    std::shared_ptr<MediaPlayer> player;
    {
        std::lock_guard lock(mutex_);
        player = player_.lock();
    }
    return player ? player->currentTime() : 0.0;
}

std::vector<int> MediaPlayerItem::audioTrackIDs() const {
    std::lock_guard lock(mutex_);
    return audioTracks_;
}

void MediaPlayerItem::setAudioMix(AudioMix mix) {
    std::shared_ptr<MediaPlayer> player;
    {
        std::lock_guard lock(mutex_);
        audioMix_ = mix;
        player = player_.lock();
    }
    // The mix is stored first, so one set while no player is attached is kept in the item.
    if (player) player->audioMixChanged(mix);
}

AudioMix MediaPlayerItem::audioMix() const {
    std::lock_guard lock(mutex_);
    return audioMix_;
}

MediaPlayerItem::Observation MediaPlayerItem::addObserver(Key key, Observer observer) {
    // The closure is stored inside the item's own observers_, so it holds the item weakly; a
    // strong reference would be a cycle that keeps the item alive. Locking it keeps the item alive
    // during the call.
    return observers_.addObserver(
        keyName(key), [weak = weak_from_this(), key, observer = std::move(observer)](const Notification&) {
            if (auto item = weak.lock()) observer(*item, key);
        });
}

bool MediaPlayerItem::setStatus(Status status, std::optional<Error> error) {
    std::lock_guard lock(mutex_);
    // A repeated status leaves the stored error alone too: a second Failed does not replace the
    // first one's error.
    if (status_ == status) return false;
    status_ = status;
    error_ = std::move(error);
    return true;
}

bool MediaPlayerItem::setBufferEmpty(bool empty) {
    std::lock_guard lock(mutex_);
    // exchange gives the old value, so the answer is true only for a change. An item starts out
    // empty, so a first call with true answers false.
    return std::exchange(bufferEmpty_, empty) != empty;
}

bool MediaPlayerItem::setBufferFull(bool full) {
    std::lock_guard lock(mutex_);
    return std::exchange(bufferFull_, full) != full;
}

// Changes neither the status nor posts a key, so an observer of ReadyToPlay finds the length and
// tracks only if this ran before that notification.
void MediaPlayerItem::setReady(std::optional<double> duration, std::vector<int> audioTracks) {
    std::lock_guard lock(mutex_);
    duration_ = duration;
    audioTracks_ = std::move(audioTracks);
}

// Call it without holding mutex_: observers use getters that take it, and std::mutex is not
// recursive.
void MediaPlayerItem::notify(Key key) {
    observers_.post(keyName(key));
}

}  // namespace platform::media
