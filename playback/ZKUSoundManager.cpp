/*
 * Routes each play request to one of two engines and turns their reports into delegate calls. A
 * request ends in playStreamableObject, which expands a show into its episodes, starts an item in
 * its own avplayer_, or sends a station to the shared stream manager. Whether avplayer_ is set
 * decides which engine the status, pause, stop and time methods talk to, so it must be torn down
 * before a station starts. Station starts and audio session events are queued on the main queue
 * through onMain, holding the manager weakly.
 */
#include "playback/ZKUSoundManager.h"

#include <chrono>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRecord.h"
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/Log.h"
#include "platform/audio/AudioSession.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "playback/ZKUAudioSettingsManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUPodcastsDataProvider.h"

namespace {

using Delegate = ZKUSoundManagerDelegate;
using platform::audio::AudioSession;

// How long route changes are ignored after playback resumes from an interruption;
// endAudioInterruption() starts the wait.
constexpr auto kRouteGuard = std::chrono::seconds(1);
// The kind word of the unavailable message when there is no current object.
constexpr const char* kUnknownKindWord = "item";

// For the base class the answer is fixed at compile time; for the others a dynamic_cast also
// accepts subclasses.
template <class T>
bool isKind(const ENTStreamableObject& object) {
    if constexpr (std::is_same_v<T, ENTStreamableObject>)
        return true;
    else
        return dynamic_cast<const T*>(&object) != nullptr;
}

// Whether `object` is of the class of `model` or of a subclass of it.
bool isKindOfClassOf(const ENTStreamableObject& object, const ENTStreamableObject& model) {
    using Test = bool (*)(const ENTStreamableObject&);
    // A dynamic_cast needs its target class at compile time, while the model's class is known only
    // at run time, so this table maps one to the other. A class missing here still works, but only
    // by exact type, through the last return; add a new entity class here if its subclasses should
    // match too.
    static const std::pair<std::type_index, Test> kKinds[] = {
        {typeid(ENTStreamableObject), isKind<ENTStreamableObject>},
        {typeid(ENTRadio), isKind<ENTRadio>},
        {typeid(ENTPodcast), isKind<ENTPodcast>},
        {typeid(ENTScrubbableObject), isKind<ENTScrubbableObject>},
        {typeid(ENTPodcastEpisode), isKind<ENTPodcastEpisode>},
        {typeid(ENTTop), isKind<ENTTop>},
        {typeid(ENTMusic), isKind<ENTMusic>},
        {typeid(ENTRecord), isKind<ENTRecord>},
    };
    const std::type_index modelType = typeid(model);
    for (const auto& [type, test] : kKinds)
        if (type == modelType) return test(object);
    return std::type_index(typeid(object)) == modelType;
}

// The show's identifier equals the episode's parent show's.
bool isEpisodeOfShow(const ENTStreamableObject& episode, const ENTStreamableObject& show) {
    // Argument order matters: a failed cast of the first argument or a second that is not a show
    // gives false. Callers that do not know which is which must ask both ways, as
    // isCurrentPlayingObject does.
    const auto* asEpisode = dynamic_cast<const ENTPodcastEpisode*>(&episode);
    if (!asEpisode || !isKind<ENTPodcast>(show) || !asEpisode->parentPodcast()) return false;
    return asEpisode->parentPodcast()->objectID() == show.objectID();
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    // Text of blanks alone stops here, so the last search below is sure to find a character. For
    // example " us\n" gives first = 1 and last = 2, a length of 2, hence "us".
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

// The station's codes: the text trimmed, split at ",", empty entries dropped
// (entries of blanks stay, and then match nothing).
std::vector<std::string> stationCodes(const std::optional<std::string>& text) {
    std::vector<std::string> codes;
    // `rest` and `code` are views into this string, so it must stay alive and unchanged until the
    // loop ends.
    const std::string all = trimmed(text.value_or(""));
    std::string_view rest = all;
    // "us,,ca," gives "us", then an empty entry that is dropped, then "ca", then an empty rest
    // with no comma, which ends the loop with two codes. Without a comma, substr(0, npos) takes
    // the whole rest, so the last entry is not lost.
    while (true) {
        const auto comma = rest.find(',');
        const auto code = rest.substr(0, comma);
        if (!code.empty()) codes.emplace_back(code);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return codes;
}

// The stored geolocation codes, or else the locale's region.
std::vector<std::string> deviceCodes() {
    std::vector<std::string> codes;
    if (const auto stored = ZKXDataProvider::getGeolocationCodes(); stored && stored->is_array())
        for (const auto& code : *stored)
            if (code.is_string()) codes.push_back(code.get<std::string>());
    // The locale counts only when the stored value yields no text at all: it is absent, not an
    // array, or holds no strings. The result can still be empty if the region is unknown too.
    if (codes.empty())
        if (auto region = ZKUDeviceInfo::currentCountryCode()) codes.push_back(*region);
    return codes;
}

}  // namespace

// Creation

std::shared_ptr<ZKUSoundManager> ZKUSoundManager::sharedInstance() {
    return platform::SharedInstance<ZKUSoundManager>::get([] { return create(); });
}

// The manager must already be owned by a shared_ptr when it registers as delegate, and later for
// weak_from_this and shared_from_this to work, so registration happens here and not in the
// constructor.
std::shared_ptr<ZKUSoundManager> ZKUSoundManager::create() {
    auto manager = std::make_shared<ZKUSoundManager>(Passkey{});
    ZKXStreamManager::sharedInstance()->setDelegate(
        std::static_pointer_cast<ZKXStreamManagerDelegate>(manager));
    return manager;
}

// Public so that make_shared can call it; the private Passkey steers callers to create().
ZKUSoundManager::ZKUSoundManager(Passkey) {}

ZKUSoundManager::~ZKUSoundManager() = default;

// The work runs later, not within this call, and is dropped if the manager has gone by then.
// Capture values in `work`, not references to the caller's locals.
void ZKUSoundManager::onMain(std::function<void(ZKUSoundManager& self)> work) {
    platform::Queue::main().async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

// Playing

void ZKUSoundManager::playObject(const Object& object) {
    if (!object) return;
    // Only this entry point stores the last station; one reached through playObjects is not
    // remembered. A station without an identifier is not stored, since playLatestPlayedRadio looks
    // it up by identifier.
    if (const auto* radio = dynamic_cast<const ENTRadio*>(object.get()); radio && radio->objectID())
        ZKUDefaults::setLastRadioPlayed(radio->objectID());
    playStreamableObject(object);
    playingObjects_ = {object};
}

void ZKUSoundManager::playObjects(const std::optional<Objects>& objects) {
    if (!objects) {
        reportError(std::nullopt);
        return;
    }
    playingObjects_ = *objects;
    // An empty list goes on as a null object, which clears the current object and reports the
    // unavailable message. A missing list, handled above, reports it but leaves the current object
    // and the queue alone.
    playStreamableObject(playingObjects_.empty() ? nullptr : playingObjects_.front());
}

bool ZKUSoundManager::isSameItem(const ENTStreamableObject& a, const ENTStreamableObject& b) {
    // An object without an identifier is never the same as another, not even as itself, so playing
    // it again always starts it afresh. The types must match exactly; a subclass does not count.
    return a.objectID() && a.objectID() == b.objectID() && typeid(a) == typeid(b);
}

void ZKUSoundManager::playStreamableObject(const Object& object) {
    // Asking for the item that is already playing changes nothing. The test is for the playing
    // status alone, so a station still loading or buffering is started again.
    if (object && currentPlayingObject_ && isSameItem(*currentPlayingObject_, *object) &&
        currentPlayerStatus() == ZKXStreamManager::kStatusPlaying)
        return;
    // A show does not itself become the current object. When its episodes arrive they become the
    // queue, and playObjects brings the first one back through this method; an empty list ends in
    // the unavailable message.
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(object)) {
        // A failed request plays nothing and says nothing.
        ZKUPodcastsDataProvider::sharedInstance()->episodesForPodcast(
            podcast,
            [weak = weak_from_this()](const std::vector<std::shared_ptr<ENTPodcastEpisode>>& episodes) {
                if (auto self = weak.lock()) self->playObjects(Objects(episodes.begin(), episodes.end()));
            },
            nullptr);
    } else {
        // Set before any report, because the unavailable message and the delegate calls read the
        // current object. With null, the message therefore says "item" and not the previous
        // object's kind.
        setCurrentPlayingObject(object);
        if (!object) {
            reportError(std::nullopt);
            return;
        }
        if (std::dynamic_pointer_cast<ENTScrubbableObject>(object))
            playPodcast(object);
        else if (auto radio = std::dynamic_pointer_cast<ENTRadio>(object))
            playRadio(radio);
    }
    // Must follow playPodcast, whose destroyRadioPlayer call clears the flag. For a show it is set
    // while the episodes are still being fetched.
    playing_ = true;
}

bool ZKUSoundManager::isRadioAllowedInRegion(const ENTRadio& radio) const {
    bool allowed = true;
    const auto codes = stationCodes(radio.geolocationCodes());
    // A station without codes is open to every region. With codes, one match is enough, and a
    // device with no known code matches none and is refused. The comparison ignores surrounding
    // blanks but not case: " us" matches "us", "US" does not.
    if (!codes.empty()) {
        allowed = false;
        const auto device = deviceCodes();
        for (const auto& code : codes)
            for (const auto& deviceCode : device) allowed = allowed || trimmed(code) == trimmed(deviceCode);
    }
    // This rule can only refuse, never allow what the codes refused. When the device is in China,
    // the station's country must be the catalogue's "cn" entry; if that entry or its identifier is
    // absent, the rule is skipped.
    if (useChinaRestriction_ && ZKUDeviceInfo::currentCountryIsChina()) {
        const auto china = ZKXDataProvider::countryWithCountryCode(std::string("cn"));
        if (china && china->countryID && radio.countryID() != china->countryID) allowed = false;
    }
    return allowed;
}

void ZKUSoundManager::playRadio(const std::shared_ptr<ENTRadio>& radio) {
    // A refused station stays the current object, and the delegate hears of the refusal in place
    // of an error.
    if (!isRadioAllowedInRegion(*radio)) {
        delegate_.call(&Delegate::playerDidGeolocationDeniedToObject, Object(radio));
        return;
    }
    // The identifier wins over the address when a station has both; with neither, no stream is
    // requested.
    if (radio->objectID())
        playRadioWithId(*radio->objectID());
    else if (radio->streamURL())
        playRadioAddress(*radio->streamURL());
}

void ZKUSoundManager::playRadioWithId(std::int64_t radioID) {
    // After the current call: the screens see the new current object first.
    onMain([radioID](ZKUSoundManager& self) {
        // The item engine goes first: while avplayer_ is set, status, pause and stop would address
        // it and not the station. The stored equaliser preset is applied again after each station
        // start.
        self.destroyRecordAndAVPlayers();
        ZKXStreamManager::sharedInstance()->playStreamFromRadioID(static_cast<std::uint64_t>(radioID));
        ZKXAudioSettingsManager::getInstance().setPreset(
            static_cast<std::int16_t>(ZKUDefaults::getCurrentEQPresent()));
    });
}

void ZKUSoundManager::playRadioAddress(const std::string& address) {
    onMain([address](ZKUSoundManager& self) {
        self.destroyRecordAndAVPlayers();
        // The address is checked only after the item engine is gone, so a malformed one leaves
        // that engine stopped and reports the unavailable message.
        const auto url = platform::URL::URLWithString(address);
        if (!url) {
            self.reportError(std::nullopt);
            return;
        }
        // Resolved as a playlist when it is one, like a catalogue stream.
        ZKXStreamManager::sharedInstance()->playStreamMasterList(
            ZKXENTPlayerStreamMasterList::createWithStreamMaster(
                ZKXENTPlayerStreamMaster::playerStreamWithID(0, 0, *url, std::nullopt, true)));
        ZKXAudioSettingsManager::getInstance().setPreset(
            static_cast<std::int16_t>(ZKUDefaults::getCurrentEQPresent()));
    });
}

void ZKUSoundManager::playPodcast(const Object& item) {
    // Both engines are silenced before the new one is made. destroyAVPlayer must also run before
    // the new listening event is created, since it closes and hands over whatever event
    // podcastEvent_ holds.
    destroyRecordAndAVPlayers();
    destroyRadioPlayer();
    // Only episodes get a listening event; for other seekable items podcastEvent_ stays empty,
    // which is why the report handlers test it first.
    if (const auto* episode = dynamic_cast<const ENTPodcastEpisode*>(item.get())) {
        podcastEvent_ = std::make_shared<ENTAppPodcastEvent>();
        if (episode->parentPodcast()) podcastEvent_->podcastId = episode->parentPodcast()->objectID();
        podcastEvent_->episodePodcastId = episode->objectID();
        podcastEvent_->connectingDate = platform::Clock::current()->wallNow();
    }
    avplayer_ = ZKUAVStreamPlayer::initPlayerWithURL(
        item->streamURL().value_or(""),
        std::static_pointer_cast<ZKUAVStreamPlayerProtocol>(shared_from_this()));
}

void ZKUSoundManager::playRadioWithAVPlayer(std::int64_t, const std::string& url) {
    // Neither the current object nor the queue changes here; only the engines are swapped.
    destroyRecordAndAVPlayers();
    destroyRadioPlayer();
    avplayer_ = ZKUAVStreamPlayer::initPlayerWithURL(
        url, std::static_pointer_cast<ZKUAVStreamPlayerProtocol>(shared_from_this()));
}

void ZKUSoundManager::playLatestPlayedRadio() {
    const auto radioID = ZKUDefaults::lastRadioPlayed();
    if (!radioID) return;
    // The catalogue may no longer hold the stored identifier; then nothing plays and nothing is
    // reported.
    if (auto radio = ZKXDataProvider::radioWithID(*radioID)) sharedInstance()->playObject(radio);
}

void ZKUSoundManager::destroyRadioPlayer() {
    ZKXStreamManager::sharedInstance()->stopStream();
    // playPodcast runs this on the way to starting an item, so playStreamableObject sets the flag
    // again afterwards.
    playing_ = false;
}

void ZKUSoundManager::destroyAVPlayer() {
    // The event is closed and handed over even when no engine exists, and exactly once, because
    // the pointer is cleared. Clearing it before stop() also means that a report made during the
    // stop finds no event to change.
    if (podcastEvent_) {
        podcastEvent_->didPausePlaying();
        ZKXDataProvider::addAppPodcastEventWithAppSongEvent(podcastEvent_);
        podcastEvent_.reset();
    }
    if (!avplayer_) return;
    avplayer_->stop();
    avplayer_->destroyAndUnsbscribe();
    avplayer_.reset();
}

// Pause, stop, resume

void ZKUSoundManager::pauseCurrentPlayingObject() {
    if (avplayer_) {
        // The item engine is kept, so playCurrentPlayingObject can resume it where it is. The
        // pause is announced here directly, which also tells the listening event.
        avplayer_->pause();
        playerDidPause();
    } else {
        // A station is stopped, not paused.
        ZKXStreamManager::sharedInstance()->stopStream();
    }
    playing_ = false;
}

void ZKUSoundManager::stopCurrentPlayingObject() {
    if (avplayer_) {
        // The stop of an item is announced here, before the engine is stopped. The engine is not
        // released, so a later playCurrentPlayingObject goes to the same one.
        streamDidStopWithResetMessage(false);
        avplayer_->stop();
    } else {
        ZKXStreamManager::sharedInstance()->stopStream();
    }
    playing_ = false;
}

void ZKUSoundManager::playCurrentPlayingObject() {
    // Loading and buffering stations count as playing, so a second request during start-up does
    // nothing.
    if (isPlaying()) return;
    if (!avplayer_) {
        // A station starts again from scratch.
        auto object = currentPlayingObject_;
        // `object` keeps the station alive while the field is cleared. Observers are notified
        // twice, once for null and once for the station, and playObject cuts the queue down to
        // this station.
        setCurrentPlayingObject(nullptr);
        playObject(object);
    } else if (avplayer_->hasError()) {
        // An engine that has failed is not started again; the unavailable message is reported
        // instead.
        reportError(std::nullopt);
    } else {
        delegate_.call(&Delegate::playerDidStartPlayingObject, currentPlayingObject_);
        avplayer_->play();
    }
    playing_ = true;
}

void ZKUSoundManager::restartPlayer() {
    if (!isPlaying()) return;
    // The pause has to come first, as playCurrentPlayingObject returns at once while isPlaying()
    // is true. An item resumes in the same engine; a station is requested anew.
    pauseCurrentPlayingObject();
    if (currentPlayingObject_) playCurrentPlayingObject();
}

void ZKUSoundManager::playNextObject() {
    if (!hasNextObjectToPlay()) return;
    // The tail is copied into a new list before playObjects replaces playingObjects_. A queue of
    // A, B, C becomes B, C and B plays.
    playObjects(Objects(playingObjects_.begin() + 1, playingObjects_.end()));
}

void ZKUSoundManager::setVolume(float volume) {
    ZKUDefaults::setDefaultVolume(volume);
    // The volume is stored and given to the player core even when no item engine exists.
    if (avplayer_) avplayer_->setVolume(volume);
    ZKUAudioSettingsManager::setVolume(volume);
}

// State

bool ZKUSoundManager::isCurrentPlayingObject(const Object& object) const {
    if (!object || !currentPlayingObject_) return false;
    const auto& current = *currentPlayingObject_;
    // A show and its episodes match in both directions, so a show is current while one of its
    // episodes plays, and an episode while its show is current.
    if (isEpisodeOfShow(current, *object) || isEpisodeOfShow(*object, current)) return true;
    // The class test runs one way: the current object must be of the given object's class or a
    // subclass of it.
    return current.objectID() == object->objectID() && isKindOfClassOf(current, *object);
}

void ZKUSoundManager::setCurrentPlayingObject(Object object) {
    // Assigned before the post, so that an observer reading currentPlayingObject() finds the new
    // value.
    currentPlayingObject_ = std::move(object);
    platform::NotificationCenter::defaultCenter().post(kCurrentPlayingObjectDidChangeNotification);
}

std::int32_t ZKUSoundManager::currentPlayerStatus() const {
    // An item reports only playing or 0, so the loading and buffering states that isPlaying
    // accepts can come only from a station.
    if (avplayer_) return avplayer_->isPlaying() ? ZKXStreamManager::kStatusPlaying : 0;
    return ZKXStreamManager::sharedInstance()->currentPlayerStatus();
}

bool ZKUSoundManager::isPlaying() const {
    const auto status = currentPlayerStatus();
    return status == ZKXStreamManager::kStatusPlaying || status == ZKXStreamManager::kStatusLoading ||
           status == ZKXStreamManager::kStatusBuffering;
}

double ZKUSoundManager::currentTime() const {
    return avplayer_ ? avplayer_->elapsedTime() : 0;
}

double ZKUSoundManager::totalTime() const {
    return avplayer_ ? avplayer_->totalTime() : 0;
}

void ZKUSoundManager::setCurrentTime(double seconds) {
    if (avplayer_) avplayer_->seekToTime(seconds);
}

std::string ZKUSoundManager::unavailableStreamError() const {
    std::optional<std::string> kind;
    if (currentPlayingObject_) kind = currentPlayingObject_->classDescription();
    return "This " + kind.value_or(kUnknownKindWord) + " is currently unavaiable";
}

// Audio session

void ZKUSoundManager::configureAudioSession() {
    isPlayingWhenReceiveCall_ = false;
    ignoreChangeRouteNotification_ = false;
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::kCategoryPlayAndRecord,
                        AudioSession::kOptionMixWithOthers | AudioSession::kOptionAllowBluetooth);
    // The callback posts notifications and does not touch the manager, so it stays valid if the
    // manager goes away. The observers below turn them into method calls.
    session.initializeLegacy([](AudioSession::InterruptionState state) {
        if (state == AudioSession::kBeginInterruption)
            platform::NotificationCenter::defaultCenter().post(kAudioBeginInterruptionNotification);
        else if (state == AudioSession::kEndInterruption)
            platform::NotificationCenter::defaultCenter().post(kAudioEndInterruptionNotification);
    });
    session.setLegacyProperty("acat", "medi");
    if (session.setActive(true)) platform::log("Failed to set up a session.");

    auto& center = platform::NotificationCenter::defaultCenter();
    auto weak = weak_from_this();
    // Emptied first, so that configuring again does not pile up tokens beside the earlier ones.
    // The handlers hold the manager weakly, so being registered does not keep it alive.
    observers_.clear();
    observers_.push_back(center.addObserver(kAudioBeginInterruptionNotification, [weak](const auto& n) {
        if (auto self = weak.lock()) self->beginAudioInterruption(n);
    }));
    observers_.push_back(center.addObserver(kAudioEndInterruptionNotification, [weak](const auto& n) {
        if (auto self = weak.lock()) self->endAudioInterruption(n);
    }));
    observers_.push_back(center.addObserver(AudioSession::kRouteChangeNotification, [weak](const auto& n) {
        if (auto self = weak.lock()) self->routeChanged(n);
    }));
    observers_.push_back(
        center.addObserver(AudioSession::kSilenceSecondaryAudioHintNotification, [weak](const auto&) {
            if (auto self = weak.lock()) self->handleAudioHintChange();
        }));
}

void ZKUSoundManager::beginAudioInterruption(const platform::Notification&) {
    onMain([](ZKUSoundManager& self) {
        // Recorded before the pause, which would otherwise make the answer false and leave nothing
        // to resume.
        self.isPlayingWhenReceiveCall_ = self.isPlaying();
        self.pauseCurrentPlayingObject();
    });
}

void ZKUSoundManager::endAudioInterruption(const platform::Notification&) {
    onMain([](ZKUSoundManager& self) { self.endAudioInterruption(); });
}

void ZKUSoundManager::endAudioInterruption() {
    // Playback that was not running when the interruption began is left alone, and no route guard
    // is set.
    if (!isPlayingWhenReceiveCall_) return;
    playCurrentPlayingObject();
    isPlayingWhenReceiveCall_ = false;
    // While this is true routeChanged returns at once, so a route change that comes with the
    // resumption cannot pause it again. The timer below clears it.
    ignoreChangeRouteNotification_ = true;
    platform::Queue::main().after(kRouteGuard, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->ignoreChangeRouteNotificationToFalse();
    });
}

void ZKUSoundManager::handleAudioHintChange() {
    onMain([](ZKUSoundManager& self) {
        if (AudioSession::sharedInstance().secondaryAudioShouldBeSilencedHint()) {
            // Takes the user's intent and not the engine status that beginAudioInterruption takes,
            // again before the pause clears it. load() is needed because one atomic cannot be
            // assigned from another.
            self.isPlayingWhenReceiveCall_ = self.playing_.load();
            self.pauseCurrentPlayingObject();
        } else if (self.isPlayingWhenReceiveCall_) {
            self.playCurrentPlayingObject();
            self.isPlayingWhenReceiveCall_ = false;
        }
    });
}

void ZKUSoundManager::routeChanged(const platform::Notification&) {
    // May run on the thread of the route's driver: it reads flags and moves the pause to the main queue.
    if (ignoreChangeRouteNotification_) return;
    const auto outputs = AudioSession::sharedInstance().currentRouteOutputs();
    if (outputs.empty() || !playing_) return;
    // Only the first output is looked at; a change to a port other than these two does not pause.
    const auto& port = outputs.front();
    if (port == AudioSession::kPortBuiltInSpeaker || port == AudioSession::kPortHeadphones)
        onMain([](ZKUSoundManager& self) { self.pauseCurrentPlayingObject(); });
}

// The engines' reports

bool ZKUSoundManager::respondsToSelector(std::string_view selector) const {
    // The episode player asks for every operation; the stream manager for its optional ones; an
    // audio player would ask for its two.
    return selector == "streamDidStartLoading" || selector == "streamIsBufferingWithPercentage:" ||
           selector == "streamDidStartPlayingObject:" || selector == "streamDidStopWithResetMessage:" ||
           selector == "streamDidReceiveError:" || selector == "streamDidComplete" ||
           selector == "updateScrubbableCurrentTime:andTotalTime:" ||
           selector == "didCompleteRecordingWithFilePath:" ||
           selector == "audioPlayerDidFinishPlaying:successfully:" ||
           selector == "audioPlayerDecodeErrorDidOccur:error:";
}

void ZKUSoundManager::streamDidStartLoading() {
    if (podcastEvent_) {
        podcastEvent_->didPausePlaying();
        // Set once per event, so loading again later in the same episode keeps the first start
        // time.
        if (!podcastEvent_->startDate) podcastEvent_->startDate = platform::Clock::current()->wallNow();
    }
    delegate_.call(&Delegate::playerDidStartLoadingObject, currentPlayingObject_);
}

void ZKUSoundManager::streamIsBufferingWithPercentage(std::int32_t percentage) {
    if (podcastEvent_) podcastEvent_->didPausePlaying();
    delegate_.call(&Delegate::playerIsBufferingWithPercentage, percentage);
}

void ZKUSoundManager::streamDidStartPlayingObject(const std::any&) {
    if (podcastEvent_) {
        podcastEvent_->didStartPlaying();
        podcastEvent_->success = true;
    }
    // The length comes from the engine and is written to the item before the delegate hears of the
    // start, so a listener can read it at once. The reported object is ignored in favour of the
    // current one.
    if (auto item = std::dynamic_pointer_cast<ENTScrubbableObject>(currentPlayingObject_); item && avplayer_)
        item->setTotalTime(avplayer_->totalTime());
    delegate_.call(&Delegate::playerDidStartPlayingObject, currentPlayingObject_);
}

void ZKUSoundManager::streamDidStopWithResetMessage(bool reset) {
    if (podcastEvent_) podcastEvent_->didPausePlaying();
    delegate_.call(&Delegate::playerDidStopWithResetMessage, reset);
}

void ZKUSoundManager::streamDidReceiveError(const std::string& error) {
    // An empty text counts as no text, so the listener gets the unavailable message instead of a
    // blank one.
    reportError(error.empty() ? std::nullopt : std::optional<std::string>(error));
}

void ZKUSoundManager::streamDidReceiveError(const std::optional<platform::Error>& error) {
    reportError(error ? std::optional<std::string>(error->localizedDescription()) : std::nullopt);
}

void ZKUSoundManager::reportError(const std::optional<std::string>& error) {
    if (podcastEvent_) {
        podcastEvent_->didPausePlaying();
        // The event is only marked as failed here; it stays open until destroyAVPlayer hands it
        // over.
        podcastEvent_->success = false;
    }
    delegate_.call(&Delegate::playerDidReceiveError, error.value_or(unavailableStreamError()));
}

void ZKUSoundManager::streamDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) {
    delegate_.call(&Delegate::playerDidReceiveNewMetaInfo, title, atAcquisitionTime);
}

void ZKUSoundManager::recordStateChanged(std::int32_t status) {
    delegate_.callOptional("recordStateChanged:", &Delegate::recordStateChanged, status);
}

void ZKUSoundManager::playerDidPause() {
    if (podcastEvent_) podcastEvent_->didPausePlaying();
    delegate_.callOptional("playerDidPause", &Delegate::playerDidPause);
}

void ZKUSoundManager::updateScrubbableCurrentTime(double currentTime, double totalTime) {
    auto item = std::dynamic_pointer_cast<ENTScrubbableObject>(currentPlayingObject_);
    // Progress that arrives when the current object has no seek position is dropped, for the
    // delegate too.
    if (!item) return;
    // The total first: the elapsed time is kept within it.
    item->setTotalTime(totalTime);
    item->setElapsedTime(currentTime);
    delegate_.callOptional("updateScrubbableCurrentTime:andTotalTime:",
                           &Delegate::updateScrubbableCurrentTime, currentTime, totalTime);
}

void ZKUSoundManager::streamDidComplete() {
    // Hands over the finished episode's event and releases its engine before the next item starts.
    destroyAVPlayer();
    // With A, B queued, the end of A plays B and leaves B alone in the queue; the end of B then
    // finds one object and reports completion. An empty queue reports nothing, as playNextObject
    // needs at least two.
    if (playingObjects_.size() == 1)
        delegate_.callOptional("playerDidComplete", &Delegate::playerDidComplete);
    else
        playNextObject();
}
