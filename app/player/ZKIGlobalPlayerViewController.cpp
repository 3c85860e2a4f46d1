/*
 * Carries the playback engine's reports to the full player, the background artwork and the lock
 * screen. A report goes through setMetadataStr(), setPlayerState(), updateMessage() and the two
 * lock screen helpers, in the mix that suits it. A stream title takes a longer path: it is stored,
 * looked up asynchronously, and the answer comes back through showFoundSong() to
 * updatePlayerWithMetadata(), which also opens or closes the statistic. The item, title, song and
 * last buffering text are shared between these steps, so their order matters. A variant has to
 * call placeFullPlayer() before this viewDidLoad(), or the full player gets neither its delegate
 * nor its first content.
 */
#include "app/player/ZKIGlobalPlayerViewController.h"

#include <chrono>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AppRaterManager.h"
#include "app/system/ZKINowPlayingInfoCenterManager.h"
#include "app/system/ZKIWCSessionManager.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIPopUpManager.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/Clock.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/AutoLayout.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"
#include "services/ZKUMetaInfoEngine.h"

namespace {

// The artwork behind the full player: faint, and blurred at the size drawn, so that a small station
// logo does not show its pixels.
constexpr double kFullPlayerArtworkAlpha = 0.25;
constexpr double kFullPlayerArtworkBlur = 20;

std::shared_ptr<ZKINowPlayingInfoCenterManager> lockScreen() {
    return ZKINowPlayingInfoCenterManager::sharedManager();
}

// Asks the engine, not streamableObject_, what is current. The cast gives null when nothing is
// current or the item is not a station, and callers take null as "no titles and no statistics".
std::shared_ptr<ENTRadio> currentRadio() {
    return std::dynamic_pointer_cast<ENTRadio>(ZKUSoundManager::sharedInstance()->currentPlayingObject());
}

}  // namespace

// Both views are remembered through weak pointers, so backgroungImageView() and expandedPlayer()
// return null before this call and again once the views are gone. That is why their users test
// them each time.
void ZKIGlobalPlayerViewController::placeFullPlayer(ui::View& ground, const std::string& testIdPrefix,
                                                    double top) {
    auto artwork = std::make_shared<ui::ImageView>(ui::Image());
    artwork->setTestId(testIdPrefix + ".backgroungImageView");
    artwork->setContentMode(ui::ContentMode::AspectFill);
    artwork->setClipsToBounds(true);
    artwork->setAlpha(kFullPlayerArtworkAlpha);
    artwork->setBlurRadius(kFullPlayerArtworkBlur);
    // Added before the full player so that it lies underneath.
    AutoLayout::addExpandingSubview(ground, artwork);
    backgroungImageView_ = artwork;

    auto full = ZKIExpandedPlayer::make(ground.bounds());
    ground.addSubview(full);
    // The offset moves the player alone: with a top of 20, the upper 20 points of the ground show
    // just the artwork.
    full->pinEdges({top, 0, 0, 0});
    expandedPlayer_ = full;
}

void ZKIGlobalPlayerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto full = expandedPlayer();
    // The welcome look first.
    if (full) full->configureInfoWithObject(nullptr);
    const auto me = platform::sharedFrom(this);
    // The fan-out, like the full player below, is handed a weak pointer, so registering here does
    // not by itself keep this controller alive.
    ZKUSoundManagerDelegateManager::sharedInstance()->setDeviceDelegate(std::weak_ptr(me));
    isFirstViewDidAppear_ = true;
    if (full) full->setDelegate(std::weak_ptr<ZKIExpandedPlayerDelegate>(me));
    std::shared_ptr<ENTRadio> lastRadio;
    // The whole 64-bit id: catalogue ids do not fit 32 bits.
    if (const auto id = ZKUDefaults::lastRadioPlayed()) lastRadio = ZKXDataProvider::radioWithID(*id);
    // With no stored id, or no station found for it, lastRadio is null and the welcome look stays.
    updatePlayerWithObject(lastRadio);
    updateLockScreen(lastRadio, nullptr, std::nullopt, false);
    // Kept last: the listener is registered and the last station is already shown, so reports that
    // follow a restart are not overwritten by the setup above.
    ZKUSoundManager::sharedInstance()->restartPlayer();
}

void ZKIGlobalPlayerViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (isFirstViewDidAppear_) addButtonBorder();
}

// An exact comparison of names. Any other name gets false, including those of the other reports
// this class overrides.
bool ZKIGlobalPlayerViewController::respondsToSelector(std::string_view selector) const {
    return selector == "playerDidReset" || selector == "playerDidComplete" || selector == "playerDidPause" ||
           selector == "updateScrubbableCurrentTime:andTotalTime:";
}

// ---- What the player shows ----------------------------------------------------------------------

void ZKIGlobalPlayerViewController::updatePlayerWithObject(const Object& object) {
    // Stored first because updatePlayerWithMetadata() falls back to this item's picture when there
    // is no song.
    streamableObject_ = object;
    loadBackgroundImage(object ? object->imageURL() : std::nullopt);
    if (const auto full = expandedPlayer()) full->configureInfoWithObject(object);
}

// Reached with a song from showFoundSong(), and with null when the title is cleared, empty or not
// found. Null closes the open statistic and brings the item's own artwork back.
void ZKIGlobalPlayerViewController::updatePlayerWithMetadata(const std::shared_ptr<ENTMusic>& song) {
    shownSong_ = song;
    const auto radio = currentRadio();
    // A statistic needs both a song and a current station; otherwise the open one is ended and
    // none replaces it.
    if (song && radio) {
        auto event = std::make_shared<ENTAppSongEvent>();
        event->metadata = metadataStr_;
        event->startDate = platform::Clock::current()->wallNow();
        // A missing id is recorded as 0, here and for the song.
        event->radio = radio->objectID().value_or(0);
        event->song = song->objectID().value_or(0);
        setAppSongEvent(std::move(event));
    } else {
        setAppSongEvent(nullptr);
    }
    // A song without a picture gets the placeholder, not the station's artwork: the item is
    // consulted only when there is no song.
    loadBackgroundImage(song                ? song->imageURL()
                        : streamableObject_ ? streamableObject_->imageURL()
                                            : std::nullopt);
    if (const auto full = expandedPlayer()) full->configureWithMetadata(song);
    ZKIWCSessionManager::sharedManager()->updateMetadata(song);
}


void ZKIGlobalPlayerViewController::loadBackgroundImage(const std::optional<std::string>& url) {
    const auto view = backgroungImageView();
    if (!view) return;
    const auto placeholder = ui::ImageCatalog::named("artwork_placeholder");
    const auto loader = platform::ImageLoader::shared();
    if (url && !url->empty()) {
        loader->setImage(view, *url, placeholder);
    } else {
        // A picture still loading for the previous item could otherwise arrive later and replace
        // the placeholder.
        loader->cancel(*view);
        view->setImage(placeholder);
    }
}

void ZKIGlobalPlayerViewController::updateMessage(const std::string& message) {
    if (const auto full = expandedPlayer()) full->updateMessage(message);
}

void ZKIGlobalPlayerViewController::didStartPlaying() {
    if (const auto full = expandedPlayer()) full->didStartPlaying();
}

void ZKIGlobalPlayerViewController::addButtonBorder() {
    if (const auto full = expandedPlayer()) full->addButtonBorder();
}

void ZKIGlobalPlayerViewController::setPlayerState(int state) {
    playerState_ = state;
    if (const auto full = expandedPlayer()) full->setState(state);
}

void ZKIGlobalPlayerViewController::updateScrubbableCurrentTime(double, double) {
    if (const auto full = expandedPlayer()) full->updateScrubbablePlayerCurrentTime();
}

// A frame is expressed in its superview's coordinates, so the conversion starts from the superview
// and not from the label. A label at (16, 8) in a bar placed at (0, 600) gives (16, 608) for a
// view that fills the window.
ui::Point ZKIGlobalPlayerViewController::playerTitleLabelOriginFromView(const ui::View* view) const {
    const auto title = getTitleLabel();
    const auto superview = title ? title->superview() : nullptr;
    if (!view || !superview) return {0, 0};
    return superview->convert(title->frame().origin, view);
}

// ---- The song heard -----------------------------------------------------------------------------

void ZKIGlobalPlayerViewController::setMetadataStr(std::optional<std::string> title) {
    // A repeated title returns early, which leaves its running lookup valid and its statistic
    // open. None passes every time, so clearing also invalidates a lookup under way.
    if (title && title == metadataStr_) return;
    metadataStr_ = std::move(title);
    updateMetadata();
}

void ZKIGlobalPlayerViewController::updateMetadata() {
    // A lookup still under way is for a title no longer heard.
    const auto serial = ++lookupSerial_;
    if (!metadataStr_ || metadataStr_->empty()) {
        updatePlayerWithMetadata(nullptr);
        return;
    }
    // The answer may come after the controller is gone, so the callback holds it weakly. It also
    // carries its own number: if lookup 4 answers once lookup 5 has begun, 4 no longer equals
    // lookupSerial_ and the answer is ignored.
    const auto weak = platform::weakFrom(this);
    ZKUMetaInfoEngine::sharedInstance()->searchDataForCountryCode(
        ZKUDeviceInfo::currentCountryCode(), metadataStr_,
        [weak, serial](const std::shared_ptr<ENTMusic>& song) {
            const auto self = weak.lock();
            if (self && self->lookupSerial_ == serial) self->showFoundSong(song);
        });
}

void ZKIGlobalPlayerViewController::showFoundSong(const std::shared_ptr<ENTMusic>& found) {
    if (!found) {
        updatePlayerWithMetadata(nullptr);
        return;
    }
    auto song = ENTMusic::createFromTop(*found);
    // The country is read again when the answer arrives; it is not carried over from the request.
    song->setCountryCode(ZKUDeviceInfo::currentCountryCode());
    updatePlayerWithMetadata(song);
    updateLockScreen(streamableObject_, song, std::nullopt, true);
}

void ZKIGlobalPlayerViewController::setAppSongEvent(std::shared_ptr<ENTAppSongEvent> event) {
    const auto& open = appSongEvent_;
    // An event without a title is dropped; one whose title is heard again is replaced unstored.
    if (open && open->metadata && !open->metadata->empty() && (!event || event->metadata != open->metadata)) {
        // `open` is a reference to appSongEvent_, so the old event must be completed and stored
        // before the member is assigned below.
        open->endDate = platform::Clock::current()->wallNow();
        const bool zapped = open->startDate && *open->endDate - *open->startDate <=
                                                   std::chrono::duration<double>(kZappingSeconds);
        // A song that ends after 12 s with nothing following is marked, and exactly 15 s still
        // counts. The same 12 s followed by another found song is not marked, nor is an event
        // without a start date.
        open->wasZapping = !event && zapped;
        ZKXDataProvider::addAppSongEventWithAppSongEvent(open);
    }
    appSongEvent_ = std::move(event);
}

// ---- The lock screen ---------------------------------------------------------------------------

void ZKIGlobalPlayerViewController::updateLockScreen(const Object& object,
                                                     const std::shared_ptr<ENTMusic>& song,
                                                     const std::optional<std::string>& message,
                                                     bool isPlaying) {
    // Any other write to the lock screen replaces the buffering text, so forgetting it here lets
    // the next buffering report send it again.
    lockScreenBuffering_.reset();
    lockScreen()->updateWithObject(object, song, message, isPlaying);
}

void ZKIGlobalPlayerViewController::updateLockScreenState(bool isPlaying) {
    lockScreenBuffering_.reset();
    lockScreen()->updatePlayerState(isPlaying);
}

// ---- The engine's reports -----------------------------------------------------------------------

void ZKIGlobalPlayerViewController::playerDidStartLoadingObject(const Object& object) {
    // Compares with the item shown until now, so it must run before updatePlayerWithObject()
    // overwrites that item. A null on either side counts as a new item.
    if (!object || !streamableObject_ || !ZKUSoundManager::isSameItem(*streamableObject_, *object))
        ZKIFeebackManager::sendReportStreamSuccess(object);
    updatePlayerWithObject(object);
    // Follows the item update, so that clearing the song falls back to the new item's artwork and
    // not the previous one's.
    setMetadataStr(std::nullopt);
    setPlayerState(1);
    const auto connecting = ui::L("Connecting");
    updateMessage(connecting);
    updateLockScreen(object, nullptr, connecting, true);
}

void ZKIGlobalPlayerViewController::playerIsBufferingWithPercentage(std::int32_t percentage) {
    setPlayerState(1);
    const auto buffering = ui::L("Buffering", {percentage});
    updateMessage(buffering);
    // The engine reports the percentage several times a second: the lock screen hears the text
    // when it changes (the English one shows no number), which lets it show it.
    if (lockScreenBuffering_ == buffering) return;
    updateLockScreen(streamableObject_, nullptr, buffering, true);
    // Set after updateLockScreen(), which resets it. In the reverse order the text would be
    // forgotten at once and sent with every report.
    lockScreenBuffering_ = buffering;
}

void ZKIGlobalPlayerViewController::playerDidStartPlayingObject(const Object& object) {
    AppRaterManager::sharedInstance()->playerObjectDidStartPlaying(object ? object->objectID()
                                                                          : std::nullopt);
    setPlayerState(2);
    didStartPlaying();
    // The song may have been found while the stream was still buffering (its title comes with the
    // first bytes): it stays on the lock screen.
    updateLockScreen(streamableObject_, shownSong_, std::nullopt, true);
}

void ZKIGlobalPlayerViewController::playerDidReceiveNewMetaInfo(const std::string& title, bool) {
    const auto radio = currentRadio();
    if (!radio) return;
    // A station that ignores metadata clears the title at each report, so no lookup is made for
    // it.
    setMetadataStr(radio->ignoreMetadata() ? std::nullopt : std::optional(title));
}

void ZKIGlobalPlayerViewController::playerDidReceiveError(const std::string& error) {
    AppRaterManager::sharedInstance()->setSomeErrorHappened(true);
    setMetadataStr(std::nullopt);
    setPlayerState(0);
    // The error text goes to the player views; the lock screen gets the item without a message.
    updateMessage(error);
    updateLockScreen(streamableObject_, nullptr, std::nullopt, false);
}

void ZKIGlobalPlayerViewController::playerDidStopWithResetMessage(bool reset) {
    // Without a reset the title, the song and the open statistic are kept through the stop.
    if (reset) setMetadataStr(std::nullopt);
    setPlayerState(0);
    // For an item that is not a station, the lock screen is left as it was.
    if (std::dynamic_pointer_cast<ENTRadio>(streamableObject_)) updateLockScreenState(false);
}

// Unlike a stop, this always clears the title, which ends the open statistic, and it updates the
// lock screen whatever the kind of item.
void ZKIGlobalPlayerViewController::playerDidEnd() {
    setMetadataStr(std::nullopt);
    setPlayerState(0);
    updateLockScreenState(false);
}

void ZKIGlobalPlayerViewController::playerDidGeolocationDeniedToObject(const Object& object) {
    // Replaces the shown item first, so the lock screen call below names the refused station and
    // not the one before it.
    updatePlayerWithObject(object);
    ZKIPopUpManager::sharedManager()->showMessageGeolocationDenied();
    updateLockScreen(streamableObject_, nullptr, ui::L("This station is not available in your location"),
                     false);
}
