/*
 * Walks the candidate streams of one play request and plays them one at a time. pickNextStream
 * chooses a stream, playNextStream appends it to testedStreams_, and play opens it on a serial
 * queue, installs the wrapper in streamPlayer_ and starts it. Events come back through weak
 * references, update the stream's record and go on to the owner's blocks. A failed open, a stream
 * end or a live-streaming error queues playNextStream on the main queue again. mutex_ guards the
 * walk's state and is not recursive, so the owner's blocks, the wrapper's open and the teardown
 * run outside it. active_ gates the walk, and stopped_ keeps a finished stream from resuming it.
 */
#include "ZKXPlayer/ZKXENTPlayer.h"

#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/RecordingFileName.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "services/ZKXAppEventsManager.h"

// The work that needs weak_from_this happens here and not in the constructor, because the weak
// reference exists only once make_shared has returned.
std::shared_ptr<ZKXENTPlayer> ZKXENTPlayer::playerWithStreamMasterList(std::shared_ptr<List> list,
                                                                       std::weak_ptr<void> playerContextData,
                                                                       PlayerBlock,
                                                                       StateChangedBlock playerStateChanged,
                                                                       PlayerBlock playerWorkCompleted) {
    if (!list || !list->hasStreamsToConsume()) return nullptr;
    auto player = std::make_shared<ZKXENTPlayer>(Passkey{});
    {
        // The blocks and the list go in before the walk starts: playNextStream can report the end
        // of the work before it returns, and a block set later would miss it.
        std::lock_guard lock(player->mutex_);
        player->blocks_.stateChanged = std::move(playerStateChanged);
        player->blocks_.workCompleted = std::move(playerWorkCompleted);
        player->playerContextData_ = std::move(playerContextData);
        player->streamMasterList_ = std::move(list);
    }
    player->startReachability();
    player->playNextStream();
    return player;
}

// Passkey is private to the class, so the constructor can be public for make_shared while outside
// code still has to go through the factory.
ZKXENTPlayer::ZKXENTPlayer(Passkey) {}

// The weak references held by the callbacks have already expired here, so a late event finds no
// player. The reachability blocks are dropped before the notifier stops, and clearing them again
// in destroyCurrentStreamPlayer does no harm.
ZKXENTPlayer::~ZKXENTPlayer() {
    clearReachabilityBlocks();
    if (reachability_) reachability_->stopNotifier();
    destroyCurrentStreamPlayer();
}

// MARK: - Blocks

ZKXENTPlayer::Blocks ZKXENTPlayer::blocks() const {
    // The whole set is copied so that a caller can run a block after the lock is released. A block
    // run under the lock would deadlock as soon as it called an accessor such as isRecording().
    std::lock_guard lock(mutex_);
    return blocks_;
}

// Like the other setters, this may be called while streams play: events look the block up when
// they arise, so the new one serves from the next event on. A report that already took its copy
// still runs the old block.
void ZKXENTPlayer::setPlayerIsBufferingBlock(ValueBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.buffering = std::move(block);
}

void ZKXENTPlayer::setPlayerBuffersSizeChanged(ValueBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.buffersSize = std::move(block);
}

void ZKXENTPlayer::setPlayerGotNewICYMetadata(ICYMetadataBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.icyMetadata = std::move(block);
}

void ZKXENTPlayer::setPlayerStateChanged(StateChangedBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.stateChanged = std::move(block);
}

void ZKXENTPlayer::setPlayerWorkCompleted(PlayerBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.workCompleted = std::move(block);
}

void ZKXENTPlayer::setPlayerReportCurrentPosition(ValueBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.position = std::move(block);
}

void ZKXENTPlayer::setPlayerReportDuration(ValueBlock block) {
    std::lock_guard lock(mutex_);
    blocks_.duration = std::move(block);
}

void ZKXENTPlayer::reportState(int state, const Info& info) {
    if (auto block = blocks().stateChanged) block(*this, state, info);
}

void ZKXENTPlayer::reportWorkCompleted() {
    if (auto block = blocks().workCompleted) block(*this);
}

// MARK: - Walking the candidates

void ZKXENTPlayer::playNextStream() {
    // active_ is false after a stop and also between a stream's end and the queued step that
    // resumes the walk, so a call in either period does nothing.
    if (!playerIsActive()) return;
    pickNextStream([weak = weak_from_this()](Stream stream) {
        auto self = weak.lock();
        if (!self) return;
        // An empty stream is how pickNextStream says that no candidate is left.
        if (!stream) {
            self->reportWorkCompleted();
            return;
        }
        {
            std::lock_guard lock(self->mutex_);
            // Stopped while the playlist was read.
            if (!self->active_) return;
            // play takes no stream argument: it opens the last entry of testedStreams_, so the
            // entry must be added before the call below.
            self->testedStreams_.push_back(stream);
        }
        // recordCurrentStream runs once the stream is open and before it plays, so a running
        // recording goes on in a new file from the start of this stream.
        self->play(platform::bindWeak(weak, &ZKXENTPlayer::recordCurrentStream));
    });
}

// Stays with the current master while it has streams to consume, then asks the list for the next
// one. The completion may run before this returns (no master left, or a master already resolved)
// or later from resolve, so the caller must not hold mutex_. It is not called at all for a
// live-streaming master.
void ZKXENTPlayer::pickNextStream(std::function<void(Stream stream)> completion) {
    std::shared_ptr<ZKXENTPlayerStreamMaster> master;
    std::shared_ptr<List> list;
    {
        std::lock_guard lock(mutex_);
        master = currentStreamMaster_;
        list = streamMasterList_;
    }
    if (!master || !master->hasStreamsToConsume()) {
        master = list ? list->nextStreamMaster() : nullptr;
        {
            std::lock_guard lock(mutex_);
            // Stored even when it is null, so that after the end of the list no used-up master
            // stays current.
            currentStreamMaster_ = master;
        }
        if (!master) {
            completion(nullptr);
            return;
        }
        // This address is handed to ZKXAVPlayer whole. The attempt is registered here because the
        // completion, and with it play, is bypassed.
        if (master->is_M3U8_Format()) {
            // The identifiers stay whole: cut to 32 bits they would name another station and
            // stream, in the stream cache and in the statistics.
            auto stream = ZKXENTPlayerStream::streamWithMasterURL(master->streamUrl(), master->streamId(),
                                                                  master->entityId(), std::nullopt);
            stream->registerTheStartOfTest();
            // Made under the lock: its reports, which take the lock, then find it in place.
            std::lock_guard lock(mutex_);
            // Added before the player exists, because its events write to the record of the last
            // tested stream.
            testedStreams_.push_back(stream);
            avPlayer_ = ZKXAVPlayer::initPlayerWithURL(master->streamUrl(),
                                                       std::weak_ptr<ZKXAVPlayerProtocol>(weak_from_this()));
            return;
        }
    }
    if (master->isResolved()) {
        completion(master->consumeNextStream());
        return;
    }
    // The callback holds its own reference to the master, which therefore stays alive until its
    // playlist is read, even if currentStreamMaster_ changes meanwhile.
    master->resolve([master, completion] { completion(master->consumeNextStream()); });
}

void ZKXENTPlayer::play(std::function<void()> block) {
    if (!playerIsActive()) return;
    platform::Queue::serial("com.calderwood.player")
        .async([weak = weak_from_this(), block = std::move(block)] {
            // The player stays while its open runs; a release meanwhile drops the result with it.
            auto self = weak.lock();
            if (!self) return;
            // Read when the queue gets here, not when play was called: what is opened is the
            // newest entry at that moment.
            const Stream stream = self->lastTestedStream();
            // A missing stream and a failed open are treated alike: both send the walk on to the
            // next candidate.
            auto wrapper = stream ? self->createStreamPlayerForStream(stream) : nullptr;
            if (!wrapper) {
                platform::Queue::main().async(platform::bindWeak(weak, &ZKXENTPlayer::playNextStream));
                return;
            }
            {
                std::lock_guard lock(self->mutex_);
                // A player stopped during the open never plays what it brought.
                if (self->active_) self->streamPlayer_ = wrapper;
            }
            // Compares the installed wrapper with the one just opened. They differ when the player
            // was stopped before the installation or between it and this check; the wrapper then
            // belongs to nobody else and is stopped here.
            if (self->streamPlayer() != wrapper) {
                wrapper->stop();
                return;
            }
            // Must come before wrapper->play(), or a recording would lack the first audio of the
            // stream.
            if (block) block();
            wrapper->play();
        });
}

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTPlayer::createStreamPlayerForStream(const Stream& stream) {
    // Registered before the blocking open, so the time spent opening counts as part of the
    // attempt, and a failed open has a start as well as an end.
    stream->registerTheStartOfTest();
    std::optional<platform::Error> error;
    auto wrapper =
        ZKXENTStreamPlayer::streamPlayerWithURL(stream->URL(), &error, nullptr, stream->takeConnectedCore());
    if (!wrapper) {
        stream->registerTheEndOfTestWithError(error);
        return nullptr;
    }
    // The player owns the wrapper and the wrapper owns these blocks. A strong reference in them
    // would close a cycle and neither object would be freed.
    const std::weak_ptr<ZKXENTPlayer> weak = weak_from_this();
    wrapper->blockContext = weak;
    wrapper->blockICYMetadata = [weak, stream](ZKXENTStreamPlayer&, const std::string& text, bool received) {
        auto self = weak.lock();
        if (!self) return;
        // Only received text with a non-empty title marks the stream as having metadata. The
        // owner's block gets the text in either case, along with the flag.
        if (received) {
            const auto title = ZKX::Player::IcyMetadata::streamTitle(text);
            if (title && !title->empty()) stream->setHasMetadata(true);
        }
        if (auto block = self->blocks().icyMetadata) block(*self, text, received);
    };
    wrapper->blockStateChanged = [weak, stream](ZKXENTStreamPlayer& wrapper, int state,
                                                const std::optional<platform::Error>& error) {
        if (auto self = weak.lock()) self->wrapperStateChanged(wrapper, stream, state, error);
    };
    // Builds a wrapper callback from a pointer to one member of Blocks. The member is looked up at
    // each event, so a block that the owner sets after the stream was opened is still used.
    auto forward = [weak](ValueBlock Blocks::*member) {
        return [weak, member](ZKXENTStreamPlayer&, float value) {
            auto self = weak.lock();
            if (!self) return;
            if (auto block = self->blocks().*member) block(*self, value);
        };
    };
    wrapper->blockIsBuffering = forward(&Blocks::buffering);
    wrapper->blockBuffersSizeChanged = forward(&Blocks::buffersSize);
    wrapper->reportCurrentPosition = forward(&Blocks::position);
    wrapper->reportDuration = forward(&Blocks::duration);
    return wrapper;
}

void ZKXENTPlayer::wrapperStateChanged(ZKXENTStreamPlayer& wrapper, const Stream& stream, int state,
                                       const std::optional<platform::Error>& error) {
    switch (state) {
        case ZKXStreamPlayer::kEventStopped:
        case ZKXStreamPlayer::kEventPlaying:
            stream->registerPlayingStart();
            reportState(state, wrapper.URL());
            break;
        // The end of a stream is the only event here that moves the walk on.
        case ZKXStreamPlayer::kEventFinished:
            streamEnded();
            break;
        // The error is kept in the stream's record, and the owner gets the state without it. The
        // wrapper stays installed and active_ stays true, so the owner can still stop the player
        // or call playNextStream.
        case ZKXStreamPlayer::kEventError:
            if (auto last = lastTestedStream()) last->registerTheEndOfTestWithError(error);
            reportState(kStateError, std::monostate{});
            break;
        default:
            break;
    }
}

// Teardown comes first and sets active_ to false, so a playNextStream called from the owner's
// kStateFinished handler does nothing. The queued step sets active_ again and continues, which
// gives the handler time to change the list.
void ZKXENTPlayer::streamEnded() {
    destroyCurrentStreamPlayer();
    if (auto last = lastTestedStream()) last->registerTheEndOfTestWithError(std::nullopt);
    reportState(kStateFinished, std::monostate{});
    // After the owner's handler, which drops the rest of the stream's group.
    platform::Queue::main().async(platform::bindWeak(weak_from_this(), [](ZKXENTPlayer& self) {
        {
            std::lock_guard lock(self.mutex_);
            // A stop between the report and this step wins: active_ stays false and the walk ends.
            if (self.stopped_) return;
            self.active_ = true;
        }
        self.playNextStream();
    }));
}

// stopped_ is set before the teardown so that a resumption already queued by streamEnded sees it.
// Nothing here resets it, so a stopped player cannot be started again.
void ZKXENTPlayer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    destroyCurrentStreamPlayer();
}

void ZKXENTPlayer::seekTo(float seconds) {
    // Holding the lock keeps the wrapper from being swapped out during the seek. Without a
    // wrapper, as before the first open completes, the call does nothing.
    std::lock_guard lock(mutex_);
    if (streamPlayer_) streamPlayer_->seekTo(seconds);
}

// Moves both players out under the lock and tears them down outside it, so of two simultaneous
// callers only one gets each player. It clears active_ but not stopped_, which lets streamEnded
// resume the walk later.
void ZKXENTPlayer::destroyCurrentStreamPlayer() {
    std::shared_ptr<ZKXAVPlayer> av;
    std::shared_ptr<ZKXENTStreamPlayer> wrapper;
    {
        std::lock_guard lock(mutex_);
        // Has to run while streamPlayer_ is still set, since the wrapper is what knows whether its
        // recording failed.
        noteFailedRecordingLocked();
        av = std::move(avPlayer_);
        wrapper = std::move(streamPlayer_);
        active_ = false;
    }
    if (av) av->destroyPlayer();
    clearReachabilityBlocks();
    // Waits for the wrapper's blocks on other threads: never under the lock.
    if (wrapper) wrapper->stop();
}

ZKXENTPlayer::Stream ZKXENTPlayer::lastTestedStream() const {
    std::lock_guard lock(mutex_);
    return testedStreams_.empty() ? nullptr : testedStreams_.back();
}

// MARK: - Live-streaming player

void ZKXENTPlayer::streamDidStartLoading() {}

void ZKXENTPlayer::streamIsBufferingWithPercentage(int percentage) {
    if (auto block = blocks().buffering) block(*this, static_cast<float>(percentage));
}

void ZKXENTPlayer::streamDidStartPlayingObject(const std::any&) {
    if (auto last = lastTestedStream()) last->registerPlayingStart();
    reportState(kStatePlaying, std::monostate{});
}

void ZKXENTPlayer::streamDidStopWithResetMessage(bool) {
    if (auto last = lastTestedStream()) last->registerTheEndOfTest();
    reportState(kStateStopped, std::monostate{});
}

// Unlike streamEnded this leaves active_ true, so the queued playNextStream goes ahead unless the
// player is stopped first. The failed player is taken out of avPlayer_ before the owner hears of
// the error.
void ZKXENTPlayer::streamDidReceiveError(const platform::Error& error) {
    if (auto last = lastTestedStream()) last->registerTheEndOfTestWithError(error);
    std::shared_ptr<ZKXAVPlayer> av;
    {
        std::lock_guard lock(mutex_);
        av = std::move(avPlayer_);
    }
    if (av) av->destroyPlayer();
    reportState(kStateError, error);
    // The candidates are walked on the main queue.
    platform::Queue::main().async(platform::bindWeak(weak_from_this(), &ZKXENTPlayer::playNextStream));
}

void ZKXENTPlayer::streamDidComplete() {
    if (auto last = lastTestedStream()) last->registerTheEndOfTest();
    // The owner's block runs while avPlayer_ is still set. If it calls stop(), that takes the
    // player away and the check below finds nothing to destroy.
    reportWorkCompleted();
    std::shared_ptr<ZKXAVPlayer> av;
    {
        std::lock_guard lock(mutex_);
        av = std::move(avPlayer_);
    }
    if (av) av->destroyPlayer();
}

// MARK: - Recording

std::optional<std::string> ZKXENTPlayer::sanitizeFileNameString(std::string_view text) {
    return ZKX::Player::RecordingFileName::sanitized(text);
}

std::string ZKXENTPlayer::currentFormatedDate() {
    return ZKX::Player::RecordingFileName::dateText(platform::Clock::current()->wallNow());
}

void ZKXENTPlayer::recordInPath(const std::string& directoryPath, const std::optional<std::string>& prefix) {
    std::lock_guard lock(mutex_);
    if (!streamPlayer_) return;
    // Noted before a new file is added, because a failure is always charged to the last entry of
    // recordedFiles_.
    noteFailedRecordingLocked();
    // A missing prefix and one that sanitizes to nothing both end in the default prefix.
    namePrefixForRecordedFiles_ =
        (prefix ? sanitizeFileNameString(*prefix) : std::nullopt).value_or(kDefaultRecordingPrefix);
    directoryPathForRecordedFiles_ = directoryPath;
    // recording_ turns true only when a file was really started; later streams then get files of
    // their own through recordCurrentStream.
    if (auto file = startRecordingFile(streamPlayer_)) {
        recordedFiles_.push_back(*file);
        recording_ = true;
    }
}

void ZKXENTPlayer::recordCurrentStream() {
    std::lock_guard lock(mutex_);
    if (!recording_ || !streamPlayer_) return;
    if (auto file = startRecordingFile(streamPlayer_)) recordedFiles_.push_back(*file);
}

// Called with mutex_ held, since it reads the directory and prefix fields. The stem is made from
// the directory, the prefix and the current time, and an empty result means that no file was
// started.
std::optional<platform::URL> ZKXENTPlayer::startRecordingFile(
    const std::shared_ptr<ZKXENTStreamPlayer>& wrapper) {
    const std::string stem = ZKX::Player::RecordingFileName::uniqueStem(
        directoryPathForRecordedFiles_, namePrefixForRecordedFiles_, currentFormatedDate());
    // A recording that cannot start is not reported: the player simply does not record.
    return wrapper->startRecording(ZKXENTStreamPlayer::urlFromSTDString(directoryPathForRecordedFiles_, true),
                                   stem);
}

void ZKXENTPlayer::noteFailedRecordingLocked() {
    // The current stream's recording is the file started last.
    if (!recording_ || !streamPlayer_ || !streamPlayer_->recordingFailed() || recordedFiles_.empty()) return;
    // Comparing with the last entry is enough to avoid duplicates, as only the newest file can be
    // noted. If b of a, b failed and was noted by recordInPath, whose new file then did not start,
    // the teardown finds b again and skips it.
    if (failedRecordedFiles_.empty() || failedRecordedFiles_.back() != recordedFiles_.back())
        failedRecordedFiles_.push_back(recordedFiles_.back());
}

void ZKXENTPlayer::stopRecord() {
    std::lock_guard lock(mutex_);
    // Must precede the reset of recording_: with the flag already false, the failure would not be
    // noted.
    noteFailedRecordingLocked();
    recording_ = false;
    if (streamPlayer_) streamPlayer_->stopRecording();
}

// MARK: - Statistics

void ZKXENTPlayer::saveStateOfTestedStreams() const {
    // Iterates over a copy, so mutex_ is free while the events are sent. A stream counts as
    // successful when its record holds no error.
    for (const auto& stream : testedStreams()) {
        const auto error = stream->error();
        ZKXAppEventsManager::addAppPlaybackEventForRadioID(
            stream->entityID(), stream->startDateOfTest(), stream->startPlayingDate(),
            stream->endDateOfTest(), !error.has_value(), stream->streamID(), stream->URL().absoluteString(),
            stream->hasMetadata(), error);
    }
}

void ZKXENTPlayer::saveStateOfSuccededStreams() const {
    for (const auto& stream : testedStreams()) {
        // Failed attempts are skipped, which is why the event below can pass true and no error as
        // constants.
        if (stream->error()) continue;
        ZKXAppEventsManager::addAppPlaybackEventForRadioID(
            stream->entityID(), stream->startDateOfTest(), stream->startPlayingDate(),
            stream->endDateOfTest(), true, stream->streamID(), stream->URL().absoluteString(),
            stream->hasMetadata(), std::nullopt);
    }
}

// MARK: - Network restart

void ZKXENTPlayer::startReachability() {
    // The blocks are set before the notifier starts, so that its first report already finds them.
    reachability_ = platform::Reachability::reachabilityForInternetConnection();
    const std::weak_ptr<ZKXENTPlayer> weak = weak_from_this();
    reachability_->setUnreachableBlock([weak](platform::Reachability&) {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->reachable_ = false;
        }
    });
    reachability_->setReachableBlock([weak](platform::Reachability&) {
        if (auto self = weak.lock()) self->networkBecameReachable();
    });
    reachability_->startNotifier();
}

// Restarts only on a change from unreachable to reachable. reachable_ begins as true, so a first
// "reachable" report restarts nothing; after a loss has set it to false, the next one does.
void ZKXENTPlayer::networkBecameReachable() {
    std::shared_ptr<ZKXENTStreamPlayer> wrapper;
    bool wasReachable;
    {
        std::lock_guard lock(mutex_);
        wasReachable = reachable_;
        wrapper = streamPlayer_;
    }
    // The open runs without the lock; a stop meanwhile makes the wrapper drop it.
    if (!wasReachable && wrapper) wrapper->destroyAndRestart();
    // Set after the restart, so isReachable() goes on answering false while the stream is being
    // reopened.
    std::lock_guard lock(mutex_);
    reachable_ = true;
}

void ZKXENTPlayer::clearReachabilityBlocks() {
    // There is no monitor before startReachability has run.
    if (!reachability_) return;
    reachability_->setReachableBlock(nullptr);
    reachability_->setUnreachableBlock(nullptr);
}

// MARK: - Accessors

bool ZKXENTPlayer::isRecording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

bool ZKXENTPlayer::recordingFailed() const {
    std::lock_guard lock(mutex_);
    // A failed write leaves recording_ true, so isRecording() still answers true here and the next
    // stream gets a file of its own.
    return recording_ && streamPlayer_ && streamPlayer_->recordingFailed();
}

bool ZKXENTPlayer::isReachable() const {
    std::lock_guard lock(mutex_);
    return reachable_;
}

bool ZKXENTPlayer::playerIsActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::vector<platform::URL> ZKXENTPlayer::recordedFiles() const {
    std::lock_guard lock(mutex_);
    return recordedFiles_;
}

std::vector<platform::URL> ZKXENTPlayer::failedRecordedFiles() const {
    std::lock_guard lock(mutex_);
    return failedRecordedFiles_;
}

std::vector<ZKXENTPlayer::Stream> ZKXENTPlayer::testedStreams() const {
    // The copied list shares its stream objects with the player, so their records can still change
    // after the call.
    std::lock_guard lock(mutex_);
    return testedStreams_;
}

std::shared_ptr<ZKXAVPlayer> ZKXENTPlayer::avPlayer() const {
    std::lock_guard lock(mutex_);
    return avPlayer_;
}

std::shared_ptr<ZKXENTStreamPlayer> ZKXENTPlayer::streamPlayer() const {
    std::lock_guard lock(mutex_);
    return streamPlayer_;
}

std::shared_ptr<ZKXENTPlayerStreamMaster> ZKXENTPlayer::currentStreamMaster() const {
    std::lock_guard lock(mutex_);
    return currentStreamMaster_;
}

std::shared_ptr<ZKXENTPlayer::List> ZKXENTPlayer::streamMasterList() const {
    std::lock_guard lock(mutex_);
    return streamMasterList_;
}

std::weak_ptr<void> ZKXENTPlayer::playerContextData() const {
    std::lock_guard lock(mutex_);
    return playerContextData_;
}

std::string ZKXENTPlayer::namePrefixForRecordedFiles() const {
    std::lock_guard lock(mutex_);
    return namePrefixForRecordedFiles_;
}

std::string ZKXENTPlayer::directoryPathForRecordedFiles() const {
    std::lock_guard lock(mutex_);
    return directoryPathForRecordedFiles_;
}
