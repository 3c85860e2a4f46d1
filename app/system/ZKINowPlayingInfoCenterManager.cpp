/*
 * Builds the now-playing information and publishes it in batches. The update methods each prepare
 * an Info and hand it to updateWithPlayerInfo(), which keeps it in nowInfo_ and puts off the
 * publication; updateCurrentNowInfo() then sends the latest one. Until that happens,
 * currentNowInfo() returns the waiting Info, so that a state change or an artwork builds on it and
 * not on what was last published. The like and dislike commands are set up once and switched on
 * every update.
 */
#include "app/system/ZKINowPlayingInfoCenterManager.h"

#include <algorithm>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/system/Update.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/resources/Localization.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUFavoritesManager.h"

namespace {

using Status = platform::RemoteCommand::Status;

constexpr const char* kLikeTarget = "addToFavoritesHandler";
constexpr const char* kDislikeTarget = "removeFromFavoritesHandler";

platform::RemoteCommandCenter& commands() {
    return *platform::RemoteCommandCenter::sharedCommandCenter();
}

// Nothing playing counts as not a favourite.
bool isCurrentFavorite(const std::shared_ptr<ENTStreamableObject>& current) {
    return current && ZKUFavoritesManager::sharedManager()->isFavorite(current);
}

}  // namespace

std::shared_ptr<ZKINowPlayingInfoCenterManager> ZKINowPlayingInfoCenterManager::sharedManager() {
    return platform::SharedInstance<ZKINowPlayingInfoCenterManager>::get([] { return create(); });
}

// setUp() calls weak_from_this(), which is empty until a shared_ptr owns the manager, so it has to
// run after construction.
std::shared_ptr<ZKINowPlayingInfoCenterManager> ZKINowPlayingInfoCenterManager::create() {
    auto manager = std::make_shared<ZKINowPlayingInfoCenterManager>();
    manager->setUp();
    return manager;
}

ZKINowPlayingInfoCenterManager::~ZKINowPlayingInfoCenterManager() {
    // Information still waiting is dropped, not published.
    publication_.cancel();
    artworkLoad_.cancel();
}

void ZKINowPlayingInfoCenterManager::setUp() {
    if (!Version::isIOSVersionGreaterThanOrEqualiOS10()) return;
    const std::weak_ptr weak(weak_from_this());
    const auto feedback = [&weak](platform::RemoteCommand& command, const char* target, const char* title,
                                  Status (ZKINowPlayingInfoCenterManager::*handler)()) {
        // The handler stays with the command after setUp() returns, so it copies the weak pointer,
        // while the outer lambda may hold it by reference.
        command.addTarget(target, [weak, handler] {
            const auto self = weak.lock();
            return self ? ((*self).*handler)() : Status::CommandFailed;
        });
        command.setLocalizedShortTitle(ui::L(title));
        command.setLocalizedTitle(ui::L(title));
    };
    feedback(commands().likeCommand(), kLikeTarget, "Add to Favorites",
             &ZKINowPlayingInfoCenterManager::addToFavoritesHandler);
    feedback(commands().dislikeCommand(), kDislikeTarget, "Remove from Favorites",
             &ZKINowPlayingInfoCenterManager::removeFromFavoritesHandler);
}

void ZKINowPlayingInfoCenterManager::updateWithObject(const Object& object,
                                                      const std::shared_ptr<ENTMusic>& metadata,
                                                      const std::optional<std::string>& message,
                                                      bool isPlaying) {
    Info info;
    info.playbackRate = isPlaying ? 1.0 : 0.0;
    if (object) {
        if (const auto id = object->objectID()) info.persistentIdentifier = std::to_string(*id);
        info.title = object->title();
    }
    // The album line takes the first that applies: a message, the metadata's title, a station's
    // city and frequency, the item's subtitle. An empty message counts as none.
    const bool hasMessage = message && !message->empty();
    const auto radio = std::dynamic_pointer_cast<ENTRadio>(object);
    if (hasMessage) {
        info.albumTitle = *message;
    } else if (metadata && metadata->title()) {
        info.albumTitle = metadata->title();
    } else if (radio) {
        info.albumTitle = radio->cityAndFrequency();
    } else {
        info.albumTitle = object ? object->subTitle().value_or("") : "";
    }
    // While a message takes the album line, the song's artist is left out, as it would stand
    // beside unrelated text.
    if (metadata && !hasMessage) info.artist = metadata->subTitle();
    // Submitted before the artwork is asked for, so that the artwork always lands on it.
    updateWithPlayerInfo(std::move(info));
    updateImageWith(object, metadata);
}

void ZKINowPlayingInfoCenterManager::updatePlayerState(bool isPlaying) {
    auto info = currentNowInfo();
    if (info) {
        info->playbackRate = isPlaying ? 1.0 : 0.0;
        // Clears the line that may hold a message or song title from before the state change; the
        // title and artwork stay.
        info->albumTitle = "";
    }
    updateWithPlayerInfo(std::move(info));
}

void ZKINowPlayingInfoCenterManager::updateImageWith(const Object& object,
                                                     const std::shared_ptr<ENTMusic>& metadata) {
    // An image still loading belongs to an earlier item.
    artworkLoad_.cancel();
    // The song's own picture comes first; the item's image is used only when the metadata gives no
    // URL.
    std::optional<std::string> url = metadata ? metadata->imageURL() : std::nullopt;
    if (!url && object) {
        const auto radio = std::dynamic_pointer_cast<ENTRadio>(object);
        url = radio ? radio->tvImageURL() : object->imageURL();
    }
    // The Info just submitted by updateWithObject() has no artwork, so the previous item's picture
    // does not linger.
    if (!url) return;
    const std::weak_ptr weak(weak_from_this());
    artworkLoad_ = platform::ImageLoader::shared()->load(
        *url,
        [weak, title = object ? object->title() : std::nullopt](const platform::ImageLoader::Result& result) {
            if (const auto self = weak.lock()) self->updateWithImage(result.image, title);
        });
}

void ZKINowPlayingInfoCenterManager::updateWithImage(const ui::Image& image,
                                                     const std::optional<std::string>&) {
    auto info = currentNowInfo();
    // Without an image the Info keeps the artwork it had, and is still submitted again.
    if (info && image) info->artwork = image;
    updateWithPlayerInfo(std::move(info));
}

std::optional<ZKINowPlayingInfoCenterManager::Info> ZKINowPlayingInfoCenterManager::currentNowInfo() const {
    // The waiting Info is newer than the published one, so it has to be preferred or its changes
    // would be lost.
    if (nowInfo_) return nowInfo_;
    return platform::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
}

void ZKINowPlayingInfoCenterManager::updateWithPlayerInfo(std::optional<Info> info) {
    // Each update replaces the waiting one, so a quick series ends in a single publication of the
    // last Info.
    publication_.cancel();
    nowInfo_ = std::move(info);
    using platform::Clock;
    const auto now = Clock::current()->now();
    // Set by the first update of a series only; later ones measure their wait from it.
    if (!burstStart_) burstStart_ = now;
    // Updates that never pause (the buffering percentage, several a second) would otherwise keep
    // everything from the desktop for as long as they come.
    const auto latest = *burstStart_ + Clock::fromSeconds(kLongestWaitSeconds);
    // The usual delay, cut to what is left of the longest wait. With limits of, say, 0.5 and 2
    // seconds, an update 1.8 seconds into a series waits 0.2 seconds, and one past 2 seconds waits
    // zero, since clamp() stops the negative remainder.
    const auto delay =
        std::clamp(latest - now, Clock::Duration::zero(), Clock::fromSeconds(kPublicationDelaySeconds));
    const std::weak_ptr weak(weak_from_this());
    publication_ = platform::Queue::main().after(delay, [weak] {
        if (const auto self = weak.lock()) self->updateCurrentNowInfo();
    });
    updateFavoriteButton();
}

void ZKINowPlayingInfoCenterManager::updateCurrentNowInfo() {
    // Ends the series, so the next update starts a new wait.
    burstStart_.reset();
    Update::disableControls();
    platform::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(std::move(nowInfo_));
    // A moved-from optional still counts as holding a value; without the reset, currentNowInfo()
    // would return the emptied Info instead of asking the centre.
    nowInfo_.reset();
}

void ZKINowPlayingInfoCenterManager::updateFavoriteButton() {
    // Matches the check in setUp(): where the handlers were not added, the commands are not
    // enabled.
    if (!Version::isIOSVersionGreaterThanOrEqualiOS10()) return;
    const bool favorite = isCurrentFavorite(ZKUSoundManager::sharedInstance()->currentPlayingObject());
    // Exactly one of the two is enabled. With nothing playing that is like, whose handler then
    // answers that there is no item.
    commands().dislikeCommand().setEnabled(favorite);
    commands().likeCommand().setEnabled(!favorite);
}

Status ZKINowPlayingInfoCenterManager::addToFavoritesHandler() {
    const auto current = ZKUSoundManager::sharedInstance()->currentPlayingObject();
    if (!current) return Status::NoActionableNowPlayingItem;
    // Checked again at the moment of the command, so a repeated like still succeeds without adding
    // the item twice.
    if (!isCurrentFavorite(current))
        ZKUFavoritesManager::sharedManager()->addToFavorite(current, ZKUFavoritesManager::Synchronise::Yes);
    updateFavoriteButton();
    return Status::Success;
}

Status ZKINowPlayingInfoCenterManager::removeFromFavoritesHandler() {
    const auto current = ZKUSoundManager::sharedInstance()->currentPlayingObject();
    if (!current) return Status::NoActionableNowPlayingItem;
    // The mirror of the like handler: an item that is no favourite is left alone, and the command
    // still succeeds.
    if (isCurrentFavorite(current))
        ZKUFavoritesManager::sharedManager()->removeFromFavorites(current,
                                                                  ZKUFavoritesManager::Synchronise::Yes);
    updateFavoriteButton();
    return Status::Success;
}
