/*
 * Loads an address into a media player and turns what that player observes into delegate calls.
 * Observations and seek completions may arrive on other threads, so each is posted to the main
 * queue with a weak reference and handled there, provided the episode player still exists.
 * Observations go through observeValue(), which starts playback, reports buffering or the end, or
 * drops the media player on failure. The wish to play is kept in autoPlay_, so play() and pause()
 * also count while the item is still loading. A repeating timer reports the position, and a seek
 * suspends it.
 */
#include "playback/ZKUAVStreamPlayer.h"

#include "ZKXPlayer/ZKXAVPlayer.h"
#include "platform/Log.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/text/URL.h"

std::shared_ptr<ZKUAVStreamPlayer> ZKUAVStreamPlayer::initPlayerWithURL(
    const std::string& url, std::weak_ptr<ZKUAVStreamPlayerProtocol> delegate) {
    // Loading waits until make_shared has returned: weak_from_this() is empty inside the
    // constructor, and the observers and the timer depend on it.
    auto player = std::make_shared<ZKUAVStreamPlayer>(Passkey{});
    player->delegate_ = std::move(delegate);
    player->createPlayerWithURL(url, true);
    return player;
}

ZKUAVStreamPlayer::ZKUAVStreamPlayer(Passkey) {}

// No weak reference can be locked by now, so blocks still queued on the main queue do nothing.
ZKUAVStreamPlayer::~ZKUAVStreamPlayer() {
    stopUpdateProgress();
    destroyPlayer();
}

void ZKUAVStreamPlayer::createPlayerWithURL(const std::string& url, bool autoPlay) {
    // Only what an address cannot hold is escaped: "ep%2001.mp3" keeps its
    // escape and "ep 01.mp3" becomes the same address.
    const auto address = platform::URL::URLWithString(platform::percentEscapedForAddress(url));
    if (!address) {
        comunicateError();
        return;
    }
    delegate_.callOptional("streamDidStartLoading", &ZKUAVStreamPlayerProtocol::streamDidStartLoading);
    autoPlay_ = autoPlay;
    if (tracksPlayer_) destroyAndUnsbscribe();

    tracksPlayer_ = platform::media::MediaPlayer::playerWithURL(*address);
    tracksPlayer_->setAllowsExternalPlayback(true);
    const auto item = tracksPlayer_->currentItem();
    platform::logDebug("Tracks player %s and currentItem %s [IS MAIN THREAD? %d]",
                       address->absoluteString().c_str(), item ? "present" : "(null)",
                       platform::Queue::main().isCurrent() ? 1 : 0);
    // Cleared for the new item; otherwise its ReadyToPlay would look like the one already handled
    // for the item before.
    statusHandled_ = Item::Status::Unknown;
    if (item) {
        for (const Item::Key key : {Item::Key::DidPlayToEndTime, Item::Key::Status,
                                    Item::Key::PlaybackBufferEmpty, Item::Key::PlaybackBufferFull}) {
            observations_.push_back(
                item->addObserver(key, [weak = weak_from_this()](Item& item, Item::Key key) {
                    postObservation(weak, item.shared_from_this(), key);
                }));
        }
        // The item loads on its own thread: it may have settled before it was observed.
        if (item->status() != Item::Status::Unknown)
            postObservation(weak_from_this(), item, Item::Key::Status);
    } else {
        comunicateError();
    }
    startUpdateProgress();
}

// Static, so that the observing thread touches no member of the player. The block owns the item,
// which therefore outlives its media player until the block has run.
void ZKUAVStreamPlayer::postObservation(std::weak_ptr<ZKUAVStreamPlayer> weak, std::shared_ptr<Item> item,
                                        Item::Key key) {
    platform::Queue::main().async(platform::bindWeak(
        std::move(weak),
        [item = std::move(item), key](ZKUAVStreamPlayer& self) { self.observeValue(item, key); }));
}

void ZKUAVStreamPlayer::observeValue(const std::shared_ptr<Item>& item, Item::Key key) {
    // An observation posted before its item was replaced or dropped can still arrive here; it must
    // not act on the current item.
    if (!tracksPlayer_ || tracksPlayer_->currentItem() != item) return;
    switch (key) {
        case Item::Key::Status:
            // The observer and the look at creation can both post the same ReadyToPlay. The first
            // sets statusHandled_ and the second stops here, so startPlaying() runs once for it.
            if (item->status() != Item::Status::Unknown && item->status() == statusHandled_) break;
            statusHandled_ = item->status();
            if (item->status() == Item::Status::ReadyToPlay) {
                startPlaying();
            } else if (delegate_.respondsTo("streamDidReceiveError:")) {
                const auto error = item->error();
                playing_ = false;
                // Dropped before the delegate hears of it, so that a new item loaded from within
                // that call is not dropped afterwards. The posted block still owns `item`.
                destroyPlayer();
                delegate_.call(&ZKUAVStreamPlayerProtocol::streamDidReceiveError, std::nullopt);
                platform::log("------player item failed:%s",
                              error ? error->localizedDescription().c_str() : "(null)");
            }
            break;
        case Item::Key::PlaybackBufferEmpty:
            // The state is read again because it may have changed between the observation and this
            // turn of the main queue.
            if (item->isPlaybackBufferEmpty())
                delegate_.callOptional("streamIsBufferingWithPercentage:",
                                       &ZKUAVStreamPlayerProtocol::streamIsBufferingWithPercentage, 0);
            break;
        case Item::Key::PlaybackBufferFull:
            // pause() and stop() clear autoPlay_, so a buffer that fills up later does not start
            // the item again.
            if (item->isPlaybackBufferFull() && autoPlay_) {
                tracksPlayer_->play();
                delegate_.callOptional("streamDidStartPlayingObject:",
                                       &ZKUAVStreamPlayerProtocol::streamDidStartPlayingObject, std::any());
            }
            break;
        case Item::Key::DidPlayToEndTime:
            playerItemDidReachEnd();
            break;
    }
}

// Fades are set before play() is called here. The delegate hears that the item is ready even when
// autoPlay_ is off and nothing starts.
void ZKUAVStreamPlayer::startPlaying() {
    applyFades();
    if (autoPlay_ && tracksPlayer_) tracksPlayer_->play();
    delegate_.callOptional(
        "streamDidStartPlayingObject:", &ZKUAVStreamPlayerProtocol::streamDidStartPlayingObject, std::any());
}

void ZKUAVStreamPlayer::applyFades() {
    if (const auto item = tracksPlayer_ ? tracksPlayer_->currentItem() : nullptr)
        item->setAudioMix(ZKXAVPlayer::fadesFor(*item));
}

void ZKUAVStreamPlayer::playerItemDidReachEnd() {
    delegate_.callOptional("streamDidComplete", &ZKUAVStreamPlayerProtocol::streamDidComplete);
}

void ZKUAVStreamPlayer::comunicateError() {
    if (!delegate_.respondsTo("streamDidReceiveError:")) return;
    playing_ = false;
    delegate_.call(&ZKUAVStreamPlayerProtocol::streamDidReceiveError, std::nullopt);
}

// Without a ready item this mainly records the wish: startPlaying() reads autoPlay_ once the
// status arrives. isPlaying() returns what was last asked for, not whether sound is heard.
void ZKUAVStreamPlayer::play() {
    playing_ = true;
    autoPlay_ = true;
    if (tracksPlayer_) tracksPlayer_->play();
}

void ZKUAVStreamPlayer::pause() {
    playing_ = false;
    autoPlay_ = false;
    if (tracksPlayer_) tracksPlayer_->pause();
}

void ZKUAVStreamPlayer::stop() {
    autoPlay_ = false;
    playing_ = false;
    if (!tracksPlayer_) return;
    // Sought directly rather than through seekAndResumeProgress(), so the progress timer and the
    // seek count stay as they are.
    tracksPlayer_->seekToTime(0);
    tracksPlayer_->pause();
}

void ZKUAVStreamPlayer::seekToTime(double seconds) {
    seekAndResumeProgress(seconds);
}

// Zero or less does not seek to the start; it only suspends the reports, until a later seek
// completes or startUpdateProgress() is called.
void ZKUAVStreamPlayer::setElapsedTime(double seconds) {
    if (seconds > 0) {
        seekAndResumeProgress(seconds);
    } else {
        stopUpdateProgress();
    }
}

void ZKUAVStreamPlayer::seekAndResumeProgress(double seconds) {
    stopUpdateProgress();
    if (!tracksPlayer_) return;
    // With two quick seeks numbered 1 and 2, the completion of 1 finds seeks_ at 2 and does
    // nothing; that of 2 restarts the timer. The completion's flag is ignored, so reports resume
    // whatever it says.
    const uint64_t seek = ++seeks_;
    tracksPlayer_->seekToTime(seconds, [weak = weak_from_this(), seek](bool) {
        // A seek that a later one replaced leaves progress to the later one.
        platform::Queue::main().async(platform::bindWeak(weak, [seek](ZKUAVStreamPlayer& self) {
            if (seek == self.seeks_) self.startUpdateProgress();
        }));
    });
}

double ZKUAVStreamPlayer::elapsedTime() const {
    const auto item = tracksPlayer_ ? tracksPlayer_->currentItem() : nullptr;
    return item ? item->currentTime() : 0;
}

uint32_t ZKUAVStreamPlayer::totalTime() const {
    const auto item = tracksPlayer_ ? tracksPlayer_->currentItem() : nullptr;
    const double duration = item ? item->duration().value_or(0) : 0;
    // Fractions are cut off: 180.7 s gives 180. An unknown length has already become 0.
    return duration > 0 ? static_cast<uint32_t>(duration) : 0;
}

void ZKUAVStreamPlayer::setVolume(float volume) {
    if (tracksPlayer_) tracksPlayer_->setVolume(volume);
}

bool ZKUAVStreamPlayer::hasError() const {
    const auto item = tracksPlayer_ ? tracksPlayer_->currentItem() : nullptr;
    return !item || item->status() != Item::Status::ReadyToPlay;
}

// Reports once immediately, then at each interval. A running timer is left alone, so repeated
// calls neither add a second one nor report early. The timer holds the player weakly and does not
// keep it alive.
void ZKUAVStreamPlayer::startUpdateProgress() {
    if (statusBarTimer_.isValid()) return;
    updateProgress();
    statusBarTimer_ =
        platform::Timer(platform::Queue::main(), kProgressInterval, platform::Timer::Repeat::Repeating,
                        platform::bindWeak(weak_from_this(), &ZKUAVStreamPlayer::updateProgress));
}

void ZKUAVStreamPlayer::stopUpdateProgress() {
    statusBarTimer_.invalidate();
}

// Still reports when there is no item, as 0 and 0; an unknown length is also sent as 0.
void ZKUAVStreamPlayer::updateProgress() {
    const auto item = tracksPlayer_ ? tracksPlayer_->currentItem() : nullptr;
    const float current = item ? static_cast<float>(item->currentTime()) : 0.0f;
    const float total = item ? static_cast<float>(item->duration().value_or(0)) : 0.0f;
    delegate_.callOptional(
        "updateScrubbableCurrentTime:andTotalTime:", &ZKUAVStreamPlayerProtocol::updateScrubbableCurrentTime,
        double(current), double(total));
}

void ZKUAVStreamPlayer::destroyAndUnsbscribe() {
    stopUpdateProgress();
    destroyPlayer();
}

void ZKUAVStreamPlayer::destroyPlayer() {
    // Dropping an observation waits for its call in flight, which only posts to the main queue.
    observations_.clear();
    tracksPlayer_.reset();
}
