/*
 * Wraps one media player per address and turns its item's events into delegate calls. Creation
 * stores the player, observes four keys of its item and queues a look at a status that has already
 * settled. Both routes meet in observeValue, which drops events of an item no longer current and
 * then starts playback, reports buffering or completion, or tears down on failure. The mutex
 * guards the player, address, observations and handled status. It is released before delegate
 * calls and before observations are removed.
 */
#include "ZKXPlayer/ZKXAVPlayer.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"

namespace {

using platform::media::AudioMix;
using platform::media::AudioMixInputParameters;

std::mutex hookMutex;
// Built on first use; callers hold hookMutex while they touch the returned reference.
ZKXAVPlayer::ItemHook& beforeObserving() {
    static ZKXAVPlayer::ItemHook hook;
    return hook;
}

ZKXAVPlayer::ItemHook beforeObservingHook() {
    // Returns a copy, so the hook itself runs without hookMutex held.
    std::lock_guard lock(hookMutex);
    return beforeObserving();
}

// `seconds` in whole steps of the fades' timescale.
double mediaTime(double seconds) {
    // For example, 55.0004 s is 33000.24 steps, rounded to 33000, which gives 55 s.
    return std::round(seconds * ZKXAVPlayer::kTimescale) / ZKXAVPlayer::kTimescale;
}

}  // namespace

std::shared_ptr<ZKXAVPlayer> ZKXAVPlayer::initPlayerWithURL(const platform::URL& url,
                                                            std::weak_ptr<ZKXAVPlayerProtocol> delegate) {
    // The shared pointer must exist before createPlayerWithURL runs, because weak_from_this is
    // still empty inside the constructor. The delegate is set first so that the earliest event can
    // reach it.
    auto player = std::make_shared<ZKXAVPlayer>(Passkey{});
    player->delegate_ = std::move(delegate);
    player->createPlayerWithURL(url);
    return player;
}

ZKXAVPlayer::ZKXAVPlayer(Passkey) {}

void ZKXAVPlayer::setBeforeObservingForTesting(ItemHook hook) {
    std::lock_guard lock(hookMutex);
    beforeObserving() = std::move(hook);
}

ZKXAVPlayer::~ZKXAVPlayer() {
    destroyPlayer();
}

void ZKXAVPlayer::createPlayerWithURL(const platform::URL& url) {
    if (tracksPlayer()) destroyPlayer();
    auto player = platform::media::MediaPlayer::playerWithURL(url);
    player->setAllowsExternalPlayback(true);
    auto item = player->currentItem();
    {
        // The player is stored before its item is observed, since observeValue ignores an item
        // that is not current. Clearing statusHandled_ keeps the previous item's ReadyToPlay from
        // hiding this one's.
        std::lock_guard lock(mutex_);
        tracksPlayer_ = player;
        url_ = url;
        statusHandled_.reset();
    }
    platform::logDebug("Tracks player %s and currentItem %s [IS MAIN THREAD? %d]",
                       url.absoluteString().c_str(), item ? "present" : "(null)",
                       platform::Queue::main().isCurrent() ? 1 : 0);
    if (!item) {
        comunicateError();
        return;
    }
    if (auto hook = beforeObservingHook()) hook(*item);
    std::vector<Item::Observation> observations;
    for (const Item::Key key : {Item::Key::Status, Item::Key::PlaybackBufferEmpty,
                                Item::Key::PlaybackBufferFull, Item::Key::DidPlayToEndTime}) {
        // Bound weakly: the observations are kept in this object, and a strong reference would
        // form a cycle that keeps it alive.
        observations.push_back(item->addObserver(
            key, platform::bindWeak(weak_from_this(), [](ZKXAVPlayer& self, Item& item, Item::Key key) {
                self.observeValue(item, key);
            })));
    }
    {
        std::lock_guard lock(mutex_);
        observations_ = std::move(observations);
    }
    // The item loads on threads of its own: its status may have settled before it was observed,
    // and then no observation will ever bring it. It is handled once, later on the main queue (the
    // owner may be making this player under a lock that its delegate calls take), as the episode
    // player does.
    if (item->status() != Item::Status::Unknown) {
        platform::Queue::main().async(platform::bindWeak(
            weak_from_this(), [item](ZKXAVPlayer& self) { self.observeValue(*item, Item::Key::Status); }));
    }
}

bool ZKXAVPlayer::claimStatus(Item::Status status) {
    std::lock_guard lock(mutex_);
    // Test and store share one lock, so two threads cannot both claim a status. A second
    // ReadyToPlay is refused, while a failure after ReadyToPlay differs from the stored value and
    // is claimed.
    if (status != Item::Status::Unknown && statusHandled_ == status) return false;
    statusHandled_ = status;
    return true;
}

void ZKXAVPlayer::destroyPlayer() {
    std::shared_ptr<platform::media::MediaPlayer> player;
    std::vector<Item::Observation> observations;
    {
        // Once tracksPlayer_ is moved out, isCurrentItem refuses later events, and a repeated call
        // finds no player to release.
        std::lock_guard lock(mutex_);
        player = std::move(tracksPlayer_);
        observations = std::move(observations_);
    }
    // Removing an observation waits for its call in flight, which may want
    // the lock: never under it.
    observations.clear();
    player.reset();
}

std::shared_ptr<platform::media::MediaPlayer> ZKXAVPlayer::tracksPlayer() const {
    std::lock_guard lock(mutex_);
    return tracksPlayer_;
}

bool ZKXAVPlayer::isCurrentItem(const Item& item) const {
    std::lock_guard lock(mutex_);
    // Compares identity, so an event from a replaced item does not match.
    return tracksPlayer_ && tracksPlayer_->currentItem().get() == &item;
}

void ZKXAVPlayer::observeValue(Item& item, Item::Key key) {
    if (!isCurrentItem(item)) return;
    switch (key) {
        case Item::Key::Status:
            // Seen by an observation and by the look at creation: acted on once.
            if (!claimStatus(item.status())) break;
            if (item.status() == Item::Status::ReadyToPlay) {
                startPlaying();
            } else {
                const platform::Error error =
                    item.error().value_or(Utils::errorWithDomain(kErrorDomain, 0, "The item failed"));
                // Torn down before the delegate hears of it; afterwards, this would destroy a
                // replacement player created inside that call.
                destroyPlayer();
                delegate_.call(&ZKXAVPlayerProtocol::streamDidReceiveError, error);
                platform::log("------player item failed:%s", error.localizedDescription().c_str());
            }
            break;
        case Item::Key::PlaybackBufferEmpty:
            if (item.isPlaybackBufferEmpty())
                delegate_.call(&ZKXAVPlayerProtocol::streamIsBufferingWithPercentage, 0);
            break;
        case Item::Key::PlaybackBufferFull:
            if (item.isPlaybackBufferFull()) {
                // The local shared pointer keeps the player alive through play() even if another
                // thread destroys it meanwhile.
                if (auto player = tracksPlayer()) player->play();
                delegate_.call(&ZKXAVPlayerProtocol::streamDidStartPlayingObject, std::any());
            }
            break;
        case Item::Key::DidPlayToEndTime:
            playerItemDidReachEnd();
            break;
    }
}

void ZKXAVPlayer::startPlaying() {
    // Set before play() so that the opening is not heard at full volume.
    applyFades();
    if (auto player = tracksPlayer()) player->play();
    delegate_.call(&ZKXAVPlayerProtocol::streamDidStartPlayingObject, std::any());
}

void ZKXAVPlayer::applyFades() {
    auto player = tracksPlayer();
    if (auto item = player ? player->currentItem() : nullptr) item->setAudioMix(fadesFor(*item));
}

AudioMix ZKXAVPlayer::fadesFor(const platform::media::MediaPlayerItem& item) {
    const double fade = mediaTime(kFadeSeconds);
    const std::optional<double> duration = item.duration();
    AudioMix mix;
    for (const int track : item.audioTrackIDs()) {
        AudioMixInputParameters parameters{track, {}};
        // A 60 s item fades out from 55 s; a 3 s item gets a start of -2 s.
        if (duration) parameters.setVolumeRamp(1.0f, 0.0f, mediaTime(*duration - kFadeSeconds), fade);
        parameters.setVolumeRamp(0.0f, 1.0f, 0.0, fade);
        mix.inputParameters.push_back(std::move(parameters));
    }
    return mix;
}

void ZKXAVPlayer::playerItemDidReachEnd() {
    delegate_.call(&ZKXAVPlayerProtocol::streamDidComplete);
}

void ZKXAVPlayer::comunicateError() {
    std::optional<platform::URL> url;
    {
        // Copied under the lock because createPlayerWithURL may replace the address on another
        // thread.
        std::lock_guard lock(mutex_);
        url = url_;
    }
    const platform::Error error = Utils::errorWithDomain(
        kErrorDomain, 0,
        "The media player cannot play " + (url ? url->absoluteString() : std::string("(null)")));
    // Later, so that the owner never hears of the failure before it holds the player.
    platform::Queue::main().async(platform::bindWeak(weak_from_this(), [error](ZKXAVPlayer& self) {
        self.delegate_.call(&ZKXAVPlayerProtocol::streamDidReceiveError, error);
    }));
}
