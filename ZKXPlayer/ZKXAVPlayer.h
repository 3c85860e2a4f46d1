#pragma once
// The live-streaming player: plays one HTTP Live Streaming address (".m3u8")
// through the platform's media player (platform::media::MediaPlayer) instead
// of the player core. It starts playing when the item is ready, fades the
// sound in over the first 5 seconds (and, for an item of known length, out
// over its last 5), and tells its delegate (ZKXAVPlayerProtocol) when the
// buffer runs empty (buffering 0), when playback starts and each time the
// buffer is full again, when the item fails (the media player is released
// first) and when it has played to its end. An address for which the media
// player makes no item is reported as an error too, on the main queue, so
// that the station player goes on with its next candidate.
//
//   auto player = ZKXAVPlayer::initPlayerWithURL(url, delegate);
//   ...
//   player->destroyPlayer();
//
// Threads: create on any thread (normally the main queue); the delegate is
// called on the media player's event queue (and on the main queue for an
// address without an item, and for an item whose status settled before it
// was observed). destroyPlayer may be called from any thread,
// also from inside a delegate call; once it has returned no observation of
// the released item is acted on. Nothing here throws but std::bad_alloc and
// std::system_error (the media player's threads).

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/media/MediaPlayer.h"
#include "platform/text/URL.h"

// What the live-streaming player tells its owner; every operation is required.
class ZKXAVPlayerProtocol : public platform::Protocol {
public:
    // Never sent by ZKXAVPlayer.
    virtual void streamDidStartLoading() = 0;
    // 0 when the playback buffer ran empty.
    virtual void streamIsBufferingWithPercentage(int percentage) = 0;
    // Playback started, or the buffer is full again; the object is empty.
    virtual void streamDidStartPlayingObject(const std::any& object) = 0;
    // Never sent by ZKXAVPlayer.
    virtual void streamDidStopWithResetMessage(bool reset) = 0;
    virtual void streamDidReceiveError(const platform::Error& error) = 0;
    virtual void streamDidComplete() = 0;
};

class ZKXAVPlayer : public std::enable_shared_from_this<ZKXAVPlayer> {
    struct Passkey {};

public:
    static constexpr double kFadeSeconds = 5;
    // Fade times are whole steps of 1/600 s.
    static constexpr int kTimescale = 600;
    // The domain of the error for an address without an item.
    static constexpr const char* kErrorDomain = "ZKXAVPlayer";

    static std::shared_ptr<ZKXAVPlayer> initPlayerWithURL(const platform::URL& url,
                                                          std::weak_ptr<ZKXAVPlayerProtocol> delegate);

    explicit ZKXAVPlayer(Passkey);
    ~ZKXAVPlayer();
    ZKXAVPlayer(const ZKXAVPlayer&) = delete;
    ZKXAVPlayer& operator=(const ZKXAVPlayer&) = delete;

    // Replaces the media player by one for `url` and observes its item.
    void createPlayerWithURL(const platform::URL& url);
    // Stops observing and releases the media player; repeatable.
    void destroyPlayer();
    // Applies the fades, plays, and reports playing.
    void startPlaying();
    void applyFades();
    // The fades of an item that is ready: in over the first kFadeSeconds and,
    // when its length is known, out over the last (from before 0 s on a short
    // item; a fade-out from an unknown end would silence the whole item).
    static platform::media::AudioMix fadesFor(const platform::media::MediaPlayerItem& item);
    void playerItemDidReachEnd();
    // Reports that no item could be made for the address.
    void comunicateError();

    std::shared_ptr<platform::media::MediaPlayer> tracksPlayer() const;

    // Runs on the creating thread between the making of the media player and the observing of its
    // item, for every player made while it is set (a test lets the item settle there); none by
    // default. Set it while no player is being made.
    using ItemHook = std::function<void(platform::media::MediaPlayerItem& item)>;
    static void setBeforeObservingForTesting(ItemHook hook);

private:
    using Item = platform::media::MediaPlayerItem;

    // An observation of `item` (which must still be the current item).
    void observeValue(Item& item, Item::Key key);
    bool isCurrentItem(const Item& item) const;
    // Whether `status` is still to be acted on: a settled status is acted on once, however
    // often it is seen.
    bool claimStatus(Item::Status status);

    mutable std::mutex mutex_;
    std::shared_ptr<platform::media::MediaPlayer> tracksPlayer_;
    std::vector<Item::Observation> observations_;
    std::optional<platform::URL> url_;
    // The last status of the current item acted on.
    std::optional<Item::Status> statusHandled_;
    platform::WeakDelegate<ZKXAVPlayerProtocol> delegate_;
};
