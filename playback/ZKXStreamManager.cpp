/*
 * Plays a station's streams through one ZKXENTPlayer at a time and turns that player's callbacks
 * into delegate reports, a player status and a record status. A play request tears the old player
 * down, builds a new one from a stream master list and then attaches the remaining handlers.
 * Callbacks are queued on the main queue and dropped there if their player is no longer the
 * current one. Errors and stops both end in stopSteps(), which destroys the player. The last song
 * title is shared state: metadata sets it, the playing report repeats it, and recordings take
 * their file names from it.
 */
#include "playback/ZKXStreamManager.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <variant>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/DirectoryLocations.h"
#include "services/ZKUDefaults.h"

namespace {

using Stream = ZKXENTPlayer::Stream;

// The stream tried last is taken as the one a state change or a recording is about. Null until the
// player has tried one, so callers check before use.
Stream lastTestedStream(const ZKXENTPlayer& player) {
    const auto tested = player.testedStreams();
    return tested.empty() ? nullptr : tested.back();
}

// Gives an empty std::any when there is no stream or no context data, so the playing report can be
// sent in either case.
std::any contextOf(const Stream& stream) {
    if (!stream || !stream->contextData()) return {};
    return *stream->contextData();
}

// The player status that a station player's state stands for.
std::int32_t statusForState(int state) {
    // These four go on under the same number, so their values have to agree with the status
    // constants that setCurrentPlayerStatus() switches on. Any other state counts as a stop, which
    // destroys the player.
    switch (state) {
        case ZKXENTPlayer::kStateError:
        case ZKXENTPlayer::kStateStopped:
        case ZKXENTPlayer::kStatePlaying:
        case ZKXENTPlayer::kStateFinished:
            return state;
        default:
            return ZKXStreamManager::kStatusStopped;
    }
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The line ends beyond ASCII that a regular expression's "." does not cross
// (U+0085, U+2028, U+2029), as UTF-8.
bool containsLineEnd(std::string_view text) {
    // Looking at single bytes is enough here, since no byte of a multi-byte UTF-8 character equals
    // an ASCII one.
    for (char c : text)
        if (isLineEnd(c)) return true;
    return text.find("\xC2\x85") != std::string_view::npos ||
           text.find("\xE2\x80\xA8") != std::string_view::npos ||
           text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// A "<" followed later by a ">" (the title holds no line end).
bool containsMarkup(std::string_view title) {
    // The order matters: "a <b> c" is markup, "a > b < c" is not, because the search for ">"
    // begins after the first "<".
    const auto open = title.find('<');
    return open != std::string_view::npos && title.find('>', open + 1) != std::string_view::npos;
}

}  // namespace

// The manager must be owned by a shared_ptr: its callbacks reach it through weak_from_this(),
// which would otherwise be empty, and each callback would be dropped.
std::shared_ptr<ZKXStreamManager> ZKXStreamManager::sharedInstance() {
    return platform::SharedInstance<ZKXStreamManager>::get(
        [] { return std::make_shared<ZKXStreamManager>(); });
}

// Only the player is torn down here; unlike stopSteps(), this sends the delegate nothing.
ZKXStreamManager::~ZKXStreamManager() {
    destroyCurrentPlayer();
}

// Playing

void ZKXStreamManager::playStreamFromRadioID(std::uint64_t radioID) {
    playStreamFromRadioID(radioID, true);
}

// A new request number cancels a replay still queued for an earlier one: a replay queued under 4
// finds 5 and does nothing. Clearing the flag gives the new request a replay of its own. Both
// happen here and not in createPlayerForRadioID(), because the replay runs through that method and
// would otherwise repeat without end.
void ZKXStreamManager::playStreamFromRadioID(std::uint64_t radioID, bool readStreamDataFromCache) {
    ++playRequest_;
    replayedAfterError_ = false;
    createPlayerForRadioID(radioID, readStreamDataFromCache);
}

void ZKXStreamManager::playStreamMasterList(std::shared_ptr<ZKXENTPlayerStreamMasterList> list) {
    ++playRequest_;
    replayedAfterError_ = false;
    // An empty title, not a missing one: reportPlaying() then sends "" in place of the previous
    // station's song, unless new metadata arrives first.
    lastMetaInfo_ = std::string();
    if (player_) {
        setCurrentRecordStatus(kRecordNotPossible);
        // Has to come before the new player is made, which destroys this one and moves the status
        // from playing to loading.
        if (currentPlayerStatus_ == kStatusPlaying) player_->saveStateOfTestedStreams();
    }
    // Without an error hook: an error while playing reports the error and stops.
    player_ = createPlayerForStreamMasterList(std::move(list), false, nullptr);
    // Works on player_, so it can only follow the assignment.
    setPlayerBlocks();
}

// Used for a first play and for the replay after an error, so it leaves playRequest_ and
// replayedAfterError_ alone. The old player's attempts are saved while it still exists and the
// status still says playing.
void ZKXStreamManager::createPlayerForRadioID(std::uint64_t radioID, bool readStreamDataFromCache) {
    if (player_) {
        if (currentPlayerStatus_ == kStatusPlaying) player_->saveStateOfTestedStreams();
        destroyCurrentPlayer();
        setCurrentRecordStatus(kRecordNotPossible);
    }
    lastMetaInfo_ = std::string();
    bool dataFromCache = false;
    auto list = ZKXENTPlayerStreamMasterList::createWithRadioID(static_cast<std::int64_t>(radioID),
                                                                readStreamDataFromCache, &dataFromCache);
    if (!list) return;

    // True when the cache was allowed or used. The failed stream's address is then removed from it
    // before the replay, which asks for the station with the cache turned off.
    const bool forgetCachedAddress = dataFromCache || readStreamDataFromCache;
    const std::uint64_t request = playRequest_;
    // Runs from playerStateChanged() on the main queue while the manager is held, so the bare
    // `this` is valid. On the first error the flag is false: the player is destroyed and a replay
    // queued, and no error is reported. On the second the flag is true: the hook returns with the
    // player still current, and the error status follows.
    ErrorHook onError = [this, radioID, forgetCachedAddress, request](ZKXENTPlayer& player) {
        if (forgetCachedAddress)
            if (auto stream = lastTestedStream(player)) stream->removeFromCache();
        // One replay of every stream of the station per play request; when
        // that fails too, the error is reported.
        if (replayedAfterError_) return;
        replayedAfterError_ = true;
        // The attempts live in the player, so they are saved before it is destroyed.
        player.saveStateOfTestedStreams();
        destroyCurrentPlayer();
        // Queued, so the replay starts after the handler of the failed player has returned. The
        // request number is compared only then, since a stop or another play may come in between.
        platform::Queue::main().async([weak = weak_from_this(), radioID, request] {
            auto self = weak.lock();
            if (self && self->playRequest_ == request) self->createPlayerForRadioID(radioID, false);
        });
    };
    // An address that came from the cache is not written back to it; a freshly fetched one is
    // stored once it plays.
    player_ = createPlayerForStreamMasterList(std::move(list), !dataFromCache, std::move(onError));
    setPlayerBlocks();
}

// Reports loading before the new player exists, and leaves it to the caller to store the result in
// player_.
std::shared_ptr<ZKXENTPlayer> ZKXStreamManager::createPlayerForStreamMasterList(
    std::shared_ptr<ZKXENTPlayerStreamMasterList> list, bool saveLastOpenStreamURL, ErrorHook onError) {
    destroyCurrentPlayer();
    setCurrentPlayerStatus(kStatusLoading);
    // Shared with the queued work, so the hook stays alive while it runs even though it destroys
    // the player and with it the handlers.
    auto onErrorShared = std::make_shared<ErrorHook>(std::move(onError));
    return ZKXENTPlayer::playerWithStreamMasterList(
        std::move(list), weak_from_this(), nullptr,
        [weak = weak_from_this(), saveLastOpenStreamURL, onErrorShared](ZKXENTPlayer& player, int state,
                                                                        const ZKXENTPlayer::Info& info) {
            if (auto self = weak.lock())
                self->onMainWhileCurrent(player, [saveLastOpenStreamURL, onErrorShared, state, info](
                                                     ZKXStreamManager& self, ZKXENTPlayer& player) {
                    self.playerStateChanged(player, state, info, saveLastOpenStreamURL, *onErrorShared);
                });
        },
        [weak = weak_from_this(), saveLastOpenStreamURL](ZKXENTPlayer& player) {
            if (auto self = weak.lock())
                self->onMainWhileCurrent(
                    player, [saveLastOpenStreamURL](ZKXStreamManager& self, ZKXENTPlayer& player) {
                        self.playerWorkCompleted(player, saveLastOpenStreamURL);
                    });
        });
}

// Queued work holds manager and player only weakly, so waiting in the queue keeps neither alive.
// The check for the current player is made when the work runs: a buffering report from a player
// replaced in the meantime has no effect.
void ZKXStreamManager::onMainWhileCurrent(ZKXENTPlayer& player, PlayerWork work) {
    auto run = [weak = weak_from_this(), weakPlayer = player.weak_from_this(), work = std::move(work)] {
        auto self = weak.lock();
        // Held for the work, which may tear the player down.
        auto player = weakPlayer.lock();
        if (self && player && self->isCurrent(*player)) work(*self, *player);
    };
    // The state handler runs on the player core's threads: it is always
    // queued, so that its work on a finished stream comes before the station
    // player's next choice, which it queues after.
    platform::Queue::main().async(std::move(run));
}

// Does the work that belongs to the state first and sets the status last, because the status
// change may destroy the player whose streams are needed here.
void ZKXStreamManager::playerStateChanged(ZKXENTPlayer& player, int state, const ZKXENTPlayer::Info& info,
                                          bool saveLastOpenStreamURL, const ErrorHook& onError) {
    const auto stream = lastTestedStream(player);
    switch (state) {
        case ZKXENTPlayer::kStateError:
            if (onError) onError(player);
            break;
        case ZKXENTPlayer::kStateFinished:
            // A stream that ended is forgotten in the cache, and the streams replaced under its ID
            // are removed from the master, before the station player chooses again.
            if (stream) {
                stream->removeFromCache();
                const auto master = player.currentStreamMaster();
                if (master && stream->replacedStreamID())
                    master->removeReplacedStreamsByID(*stream->replacedStreamID());
            }
            break;
        case ZKXENTPlayer::kStatePlaying:
            // Stored only on reaching the playing state, so an address that never played is not
            // cached by this step.
            if (saveLastOpenStreamURL && stream) stream->addToCache();
            // The report says who plays: the core comes with its wrapper's address, the live-streaming
            // player with nothing. The player's live-streaming player is no witness: one that failed or
            // ended since it reported is gone by the time this runs.
            setCurrentRecordStatus(std::holds_alternative<platform::URL>(info) ? kRecordRecordable
                                                                               : kRecordNotPossible);
            break;
        default:
            break;
    }
    // The error hook may have replaced the player: its status request is then dropped.
    if (!isCurrent(player)) return;
    std::optional<std::string> error;
    if (state == ZKXENTPlayer::kStateError) error = kTryOtherRadioError;
    setCurrentPlayerStatus(statusForState(state), error);
}

// The first tested stream with an error decides the outcome; without one the work ends as a plain
// stop. The status change destroys player_, but onMainWhileCurrent() still holds this player, so
// its streams stay usable afterwards.
void ZKXStreamManager::playerWorkCompleted(ZKXENTPlayer& player, bool saveLastOpenStreamURL) {
    for (const auto& stream : player.testedStreams()) {
        if (!stream->error()) continue;
        setCurrentPlayerStatus(kStatusError, std::optional<std::string>(kTryOtherRadioError));
        if (!saveLastOpenStreamURL) stream->removeFromCache();
        stopRecordStream();
        return;
    }
    setCurrentPlayerStatus(kStatusStopped);
    stopRecordStream();
}

// Needs player_ to be set and is called after each new player is made. The handlers hold the
// manager weakly, so a player does not keep it alive.
void ZKXStreamManager::setPlayerBlocks() {
    if (!player_) return;
    auto weak = weak_from_this();
    player_->setPlayerIsBufferingBlock([weak](ZKXENTPlayer& player, float progress) {
        if (auto self = weak.lock())
            self->onMainWhileCurrent(player, [progress](ZKXStreamManager& self, ZKXENTPlayer&) {
                // A full buffer means playing, so the delegate hears of a start again after each
                // refill. Below 1 the fraction is cut, not rounded: 0.456 gives 45 and 0.999 gives
                // 99. NaN fails this comparison and is reported as 0, as are negative values.
                if (progress >= 1.0f) {
                    self.setCurrentPlayerStatus(kStatusPlaying);
                    return;
                }
                self.setCurrentPlayerStatus(kStatusBuffering);
                const auto percentage =
                    std::isnan(progress) || progress < 0 ? 0 : static_cast<std::int32_t>(progress * 100);
                self.delegate_.call(&ZKXStreamManagerDelegate::streamIsBufferingWithPercentage, percentage);
            });
    });
    player_->setPlayerReportCurrentPosition([weak](ZKXENTPlayer& player, float seconds) {
        auto self = weak.lock();
        // Positions come with every packet: the main queue hears of them while the delegate
        // takes them or a recording runs, whose failed write ends it.
        if (self && (self->positionsWanted_ || player.isRecording()))
            self->onMainWhileCurrent(player, [seconds](ZKXStreamManager& self, ZKXENTPlayer& player) {
                // A recording whose file could not be written (a full disk) ends as a stop
                // does, so the status never claims a recording that is not being made.
                if (player.recordingFailed()) self.stopRecordStream();
                self.delegate_.callOptional("streamDidReceiveCurrentPosition:",
                                            &ZKXStreamManagerDelegate::streamDidReceiveCurrentPosition,
                                            seconds);
            });
    });
    player_->setPlayerReportDuration([weak](ZKXENTPlayer& player, float seconds) {
        if (auto self = weak.lock())
            self->onMainWhileCurrent(player, [seconds](ZKXStreamManager& self, ZKXENTPlayer&) {
                self.delegate_.callOptional("streamDidReceiveDuration:",
                                            &ZKXStreamManagerDelegate::streamDidReceiveDuration, seconds);
            });
    });
    // The text is copied into the queued work, because the reference need not outlast the
    // callback.
    player_->setPlayerGotNewICYMetadata([weak](ZKXENTPlayer& player, const std::string& text, bool received) {
        if (auto self = weak.lock())
            self->onMainWhileCurrent(player, [text, received](ZKXStreamManager& self, ZKXENTPlayer&) {
                self.receivedMetadata(text, received);
            });
    });
}

// The handlers are cleared before stop(), so whatever stopping sets off in the player no longer
// comes back here. Statuses and reports are left to the caller. Does nothing without a player.
void ZKXStreamManager::destroyCurrentPlayer() {
    if (!player_) return;
    player_->setPlayerIsBufferingBlock(nullptr);
    player_->setPlayerBuffersSizeChanged(nullptr);
    player_->setPlayerGotNewICYMetadata(nullptr);
    player_->setPlayerStateChanged(nullptr);
    player_->setPlayerWorkCompleted(nullptr);
    player_->setPlayerReportCurrentPosition(nullptr);
    player_->setPlayerReportDuration(nullptr);
    player_->stop();
    player_.reset();
}

void ZKXStreamManager::stopStream() {
    // A replay queued after an error must not start the station again.
    ++playRequest_;
    // Must precede the stopped status, which destroys the player: the recording could then no
    // longer be closed and its path handed on.
    stopRecordStream();
    setCurrentPlayerStatus(kStatusStopped);
}

// A seek outside the playing status, buffering included, is dropped and not made up for later.
void ZKXStreamManager::seekTo(float seconds) {
    if (currentPlayerStatus_ == kStatusPlaying && player_) player_->seekTo(seconds);
}

// Statuses

void ZKXStreamManager::setCurrentPlayerStatus(std::int32_t status) {
    setCurrentPlayerStatus(status, std::nullopt);
}

void ZKXStreamManager::setCurrentPlayerStatus(std::int32_t status, const platform::Error& error) {
    setCurrentPlayerStatus(status, std::optional<std::string>(error.localizedDescription()));
}

// Loading and playing are reported before they are stored, so a delegate that reads the status
// during the call sees the previous one. A repeated status is reported again. Error and stopped
// are never stored as requested: stopSteps() handles both and leaves the status at stopped.
void ZKXStreamManager::setCurrentPlayerStatus(std::int32_t status, const std::optional<std::string>& error) {
    switch (status) {
        case kStatusLoading:
            delegate_.call(&ZKXStreamManagerDelegate::streamDidStartLoading);
            currentPlayerStatus_ = status;
            break;
        case kStatusPlaying:
            reportPlaying();
            currentPlayerStatus_ = status;
            break;
        case kStatusError:
            delegate_.call(&ZKXStreamManagerDelegate::streamDidReceiveError, error.value_or(std::string()));
            // Saved here whatever the current status is; the true passed on keeps stopSteps() from
            // saving a second time.
            if (player_) player_->saveStateOfTestedStreams();
            stopSteps(status, true);
            break;
        case kStatusStopped:
            stopSteps(status, false);
            break;
        default:
            currentPlayerStatus_ = status;
            break;
    }
}

// Uses the extended report if the delegate names it, else the plain one. The known title follows
// with false, since its sound is now heard; after a pause for buffering it is therefore sent
// again.
void ZKXStreamManager::reportPlaying() {
    const auto stream = player_ ? lastTestedStream(*player_) : nullptr;
    const auto context = contextOf(stream);
    if (delegate_.respondsTo("streamDidStartPlayingObjectWithExtendedInfo:title:subtitle:")) {
        std::optional<std::string> title;
        if (stream) title = stream->title();
        delegate_.call(&ZKXStreamManagerDelegate::streamDidStartPlayingObjectWithExtendedInfo, context, title,
                       std::nullopt);
    } else {
        delegate_.call(&ZKXStreamManagerDelegate::streamDidStartPlayingObject, context);
    }
    if (lastMetaInfo_)
        delegate_.call(&ZKXStreamManagerDelegate::streamDidReceiveNewMetaInfo,
                       capitalizedString(*lastMetaInfo_), false);
}

// A stop while playing saves the attempts, destroys the player and reports a stop with reset true.
// An error comes with the attempts already saved and reports false, so the title stays on show.
// Saving comes first because it needs both the player and the old status.
void ZKXStreamManager::stopSteps(std::int32_t requested, bool attemptsSaved) {
    if (currentPlayerStatus_ == kStatusPlaying && !attemptsSaved && player_)
        player_->saveStateOfTestedStreams();
    destroyCurrentPlayer();
    delegate_.call(&ZKXStreamManagerDelegate::streamDidStopWithResetMessage, requested != kStatusError);
    setCurrentRecordStatus(kRecordNotPossible);
    currentPlayerStatus_ = kStatusStopped;
}

// Stores the new value and fetches the old one in one step, so an unchanged status is not
// reported. Unlike the player status, the new value is already in place when the delegate is
// called.
void ZKXStreamManager::setCurrentRecordStatus(std::int32_t status) {
    if (currentRecordStatus_.exchange(status) == status) return;
    delegate_.call(&ZKXStreamManagerDelegate::recordStateChanged, status);
}

// Song titles

void ZKXStreamManager::receivedMetadata(const std::string& text, bool received) {
    // Text without a usable title changes nothing: the previous title stays and a running
    // recording goes on.
    const auto title = songTitleFromMetadata(text);
    if (!title) return;
    // Kept as received; capitals are applied where the title is reported or used as a file name.
    lastMetaInfo_ = *title;
    delegate_.call(&ZKXStreamManagerDelegate::streamDidReceiveNewMetaInfo, capitalizedString(*title),
                   received);
    // Only a title just received affects a recording, not the later report that it is heard. An
    // automatic recording ends here and the status goes to idle. With splitting on, "song b"
    // closes the current file and opens one with the prefix "Song B", while the status stays at
    // recording.
    if (!received || !player_ || !player_->isRecording()) return;
    if (currentRecordStatus_ == kRecordAutomatic) {
        stopRecordStreamWithStatusChange(true);
    } else if (isSplitRecordEnabled()) {
        stopRecordStreamWithStatusChange(false);
        startRecordForMetaInfo(*title);
    }
}

// From "StreamTitle='It's late';" this takes "It's late": an apostrophe ends the title only when a
// semicolon follows it.
std::optional<std::string> ZKXStreamManager::songTitleFromMetadata(std::string_view text) {
    static constexpr std::string_view kStart = "StreamTitle='";
    static constexpr std::string_view kEnd = "';";
    // The first field whose closing "';" lies on the same line.
    for (auto start = text.find(kStart); start != std::string_view::npos;
         start = text.find(kStart, start + 1)) {
        const auto from = start + kStart.size();
        const auto end = text.find(kEnd, from);
        // With no closing mark after this field there is none after a later one either, so the
        // search ends.
        if (end == std::string_view::npos) return std::nullopt;
        const auto title = text.substr(from, end - from);
        // In "StreamTitle='a", a line end, then "StreamTitle='b';", the first match runs across
        // the line end and is skipped; the next one gives "b".
        if (containsLineEnd(title)) continue;
        if (title.empty() || containsMarkup(title)) return std::nullopt;
        return std::string(title);
    }
    return std::nullopt;
}

// "ABBA - dancing QUEEN" becomes "Abba - Dancing Queen". Only white space starts a new word, so
// "AC/DC" becomes "Ac/dc".
std::string ZKXStreamManager::capitalizedString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    bool wordStart = true;
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t begin = i;
        UChar32 c;
        // Moves i on by at least one byte even when the bytes are malformed, so the loop always
        // ends.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {  // not UTF-8: kept as it is
            out.append(text.substr(begin, i - begin));
            wordStart = false;
            continue;
        }
        if (u_isUWhiteSpace(c)) {
            wordStart = true;
        } else {
            // Maps one code point to one code point, so a letter whose capital form needs two,
            // such as "ß", stays as it is.
            c = wordStart ? u_totitle(c) : u_tolower(c);
            wordStart = false;
        }
        // The append macro checks no bounds; U8_MAX_LENGTH is room enough for any code point.
        char encoded[U8_MAX_LENGTH];
        std::int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        out.append(encoded, size);
    }
    return out;
}

// Recording

bool ZKXStreamManager::isSplitRecordEnabled() const {
    return ZKUDefaults::defaultShouldSplitRecords();
}

// With splitting on and a title known, the file is named after the song, otherwise after the
// station. A station that is not found or has no title gives an empty prefix. Until a stream has
// been tried, the second way starts nothing.
void ZKXStreamManager::startRecordStream() {
    if (isSplitRecordEnabled() && lastMetaInfo_ && !lastMetaInfo_->empty()) {
        startRecordForMetaInfo(*lastMetaInfo_);
        return;
    }
    const auto stream = player_ ? lastTestedStream(*player_) : nullptr;
    if (!stream) return;
    const auto radio = ZKXDataProvider::radioWithID(stream->entityID());
    startRecordStreamWithFileNamePrefix(radio && radio->title() ? *radio->title() : std::string());
}

void ZKXStreamManager::startRecordForMetaInfo(const std::string& title) {
    startRecordStreamWithFileNamePrefix(capitalizedString(title));
}

void ZKXStreamManager::startRecordStreamWithFileNamePrefix(const std::string& prefix) {
    // Without a player nothing could record: the status would claim a recording.
    if (currentRecordStatus_ == kRecordNotPossible || !player_) return;
    // An automatic recording keeps its status, by which receivedMetadata() knows to end it at the
    // next title. On a split the status is already recording, so nothing is reported.
    if (currentRecordStatus_ != kRecordAutomatic) setCurrentRecordStatus(kRecordRecording);
    player_->recordInPath(DirectoryLocations::recordDirectory().string(), prefix);
}

void ZKXStreamManager::startRecordStreamAuto() {
    // A recording started by hand is not turned into an automatic one, which would end at the next
    // title.
    if (currentRecordStatus_ == kRecordRecording) return;
    // Set before the start, which would otherwise mark the recording as an ordinary one.
    setCurrentRecordStatus(kRecordAutomatic);
    startRecordStreamWithFileNamePrefix(capitalizedString(lastMetaInfo_.value_or(std::string())));
}

void ZKXStreamManager::stopRecordStream() {
    stopRecordStreamWithStatusChange(true);
}

// Without a running recording neither the delegate nor the status is touched. A split passes
// false, since the next file follows at once and idle would be wrong in between.
void ZKXStreamManager::stopRecordStreamWithStatusChange(bool statusChange) {
    if (!player_ || !player_->isRecording()) return;
    // The file is closed before its path is handed on.
    player_->stopRecord();
    // The last entry is taken as the file just closed; the list is checked first because back()
    // needs at least one element.
    const auto files = player_->recordedFiles();
    if (!files.empty())
        delegate_.callOptional(
            "didCompleteRecordingWithFilePath:", &ZKXStreamManagerDelegate::didCompleteRecordingWithFilePath,
            files.back().path());
    if (statusChange) setCurrentRecordStatus(kRecordIdle);
}

// Afterwards startRecordStream() does nothing until the status changes, as it does when a player
// next reports that it is playing.
void ZKXStreamManager::disableRecord() {
    setCurrentRecordStatus(kRecordNotPossible);
}
