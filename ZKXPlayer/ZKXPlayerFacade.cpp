/*
 * Runs one stream on behalf of a weakly held delegate. Starting opens a fresh stream player, wires
 * its callbacks to hop to the main queue, and publishes it under a lock; stopping takes it back
 * out, so the same object can start again later. Recording calls work on whichever stream player
 * is current and do nothing without one. A separate static probe opens its own stream player,
 * blocks while listening for ICY text, and shares no state with instances.
 */
#include "ZKXPlayer/ZKXPlayerFacade.h"

#include <condition_variable>

#include "ZKXPlayer/RecordingFileName.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/Paths.h"

namespace {

constexpr const char* kBufferingSelector = "playerIsBuffering:progress:";
constexpr const char* kStateSelector = "player:didChangeState:withError:";

}  // namespace

std::shared_ptr<ZKXPlayer> ZKXPlayer::playerWithURL(platform::URL url,
                                                    std::optional<platform::URL> recordingDirectoryURL,
                                                    std::weak_ptr<ZKXPlayerDelegate> delegate) {
    platform::URL directory =
        recordingDirectoryURL
            ? std::move(*recordingDirectoryURL)
            : urlFromSTDString((platform::Paths::documents() / "Recordings").string(), true);
    // play() calls weak_from_this(), which yields an empty pointer unless a shared_ptr owns the
    // object. The private Passkey keeps outside code from naming the type, steering construction
    // through here.
    return std::make_shared<ZKXPlayer>(Passkey{}, std::move(url), std::move(directory), std::move(delegate));
}

ZKXPlayer::ZKXPlayer(Passkey, platform::URL url, platform::URL recordingDirectoryURL,
                     std::weak_ptr<ZKXPlayerDelegate> delegate)
    : url_(std::move(url)),
      recordingDirectoryURL_(std::move(recordingDirectoryURL)),
      delegate_(std::move(delegate)) {}

ZKXPlayer::~ZKXPlayer() {
    stop();
}

// Returns a copy, so callers use the stream player without holding lock_, and it stays alive even
// if stop() empties player_ meanwhile.
std::shared_ptr<ZKXENTStreamPlayer> ZKXPlayer::currentPlayer() const {
    std::lock_guard guard(lock_);
    return player_;
}

bool ZKXPlayer::play(ErrorOut error) {
    if (currentPlayer()) return true;
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(url_, error);
    if (!player) return false;
    // The stream player keeps these callbacks and player_ keeps the stream player; a strong
    // capture would close a cycle and the destructor would never run.
    const std::weak_ptr<ZKXPlayer> weakSelf = weak_from_this();
    player->blockContext = weakSelf;
    player->blockIsBuffering = [weakSelf](ZKXENTStreamPlayer&, float progress) {
        platform::Queue::main().async(platform::bindWeak(weakSelf, [progress](ZKXPlayer& self) {
            self.delegate_.callOptional(kBufferingSelector, &ZKXPlayerDelegate::playerIsBuffering, self,
                                        progress);
        }));
    };
    player->blockStateChanged = [weakSelf](ZKXENTStreamPlayer&, int state,
                                           const std::optional<platform::Error>& stateError) {
        // stateError is captured by value because the reference may be gone by the time the main
        // queue runs this.
        platform::Queue::main().async(platform::bindWeak(weakSelf, [state, stateError](ZKXPlayer& self) {
            self.delegate_.callOptional(kStateSelector, &ZKXPlayerDelegate::player, self, state, stateError);
        }));
    };
    {
        // Published before play() so that a stop() from another thread can find it.
        std::lock_guard guard(lock_);
        player_ = player;
    }
    player->play();
    return true;
}

void ZKXPlayer::stop() {
    std::shared_ptr<ZKXENTStreamPlayer> player;
    {
        std::lock_guard guard(lock_);
        // Moving leaves player_ null, so a repeated stop does nothing. The stop itself runs after
        // lock_ is released, so code running meanwhile can still call currentPlayer().
        player = std::move(player_);
    }
    if (player) player->stop();
}

std::optional<platform::URL> ZKXPlayer::startRecording(ErrorOut error) {
    auto player = currentPlayer();
    // With nothing playing, the result is empty and error is left untouched.
    if (!player) return std::nullopt;
    return player->startRecording(
        recordingDirectoryURL_,
        ZKX::Player::RecordingFileName::stem("", "recording", platform::Clock::current()->wallNow()), error);
}

void ZKXPlayer::stopRecording() {
    if (auto player = currentPlayer()) player->stopRecording();
}

bool ZKXPlayer::isRecording() const {
    auto player = currentPlayer();
    return player && player->isRecording();
}

bool ZKXPlayer::testPlayerWithURL(const platform::URL& url, bool* ICYMetadaAvailable, std::string* ICYMetada,
                                  ErrorOut error) {
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(url, error);
    if (!player) return false;
    // A server sends its first ICY text after its metadata interval (16,000 bytes on common servers),
    // which may come after the first packets: the probe listens over the first seconds of audio, or
    // until the text, the end or an error.
    constexpr float kListenSeconds = 4.0f;
    struct Probe {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::optional<std::string> text;
        std::optional<float> firstPosition;  // a live stream's clock need not start at 0
    };
    auto probe = std::make_shared<Probe>();
    auto finish = [probe] {
        std::lock_guard guard(probe->lock);
        probe->finished = true;
        probe->done.notify_all();
    };
    player->blockICYMetadata = [probe, finish](ZKXENTStreamPlayer&, const std::string& text, bool received) {
        if (!received) return;
        {
            std::lock_guard guard(probe->lock);
            // Only the first text is kept.
            if (!probe->text) probe->text = text;
        }
        finish();
    };
    player->blockStateChanged = [finish](ZKXENTStreamPlayer&, int state,
                                         const std::optional<platform::Error>&) {
        // An end or error merely ends the wait; the result is still true, because the address did
        // open.
        if (state == ZKXStreamPlayer::kEventFinished || state == ZKXStreamPlayer::kEventError) finish();
    };
    player->reportCurrentPosition = [probe, finish](ZKXENTStreamPlayer&, float seconds) {
        bool heardEnough = false;
        {
            std::lock_guard guard(probe->lock);
            if (!probe->firstPosition) probe->firstPosition = seconds;
            // With a first position of 120.0, listening ends at 124.0. finish() is called after
            // this scope because it takes the same non-recursive mutex.
            heardEnough = seconds - *probe->firstPosition >= kListenSeconds;
        }
        if (heardEnough) finish();
    };
    player->play();
    {
        // The core's read time-out ends a silent stream with an error.
        std::unique_lock guard(probe->lock);
        // The predicate also covers a finish() that ran before the wait began.
        probe->done.wait(guard, [&] { return probe->finished; });
    }
    player->stop();
    // Either output pointer may be null. A received but empty text still counts as available.
    if (ICYMetadaAvailable) *ICYMetadaAvailable = probe->text.has_value();
    if (ICYMetada) *ICYMetada = probe->text.value_or("");
    return true;
}
