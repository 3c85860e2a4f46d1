/*
 * Holds the player state and the item shown, and turns them into what the views display and what a
 * tap does. New values arrive through setState() and configureInfoWithObject(), which store first
 * and then call a virtual hook, so a view reads the new value from inside it. Favourites go round
 * through the manager: toggleFavorite() changes the list only, and the buttons are redrawn by the
 * observer that awakeFromNib() adds.
 */
#include "app/player/ZKIPlayerView.h"

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServicesManager.h"
#include "app/system/ZKINowPlayingInfoCenterManager.h"
#include "platform/SharedFrom.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUFavoritesManager.h"

void ZKIPlayerView::setState(int state) {
    if (state == state_) return;
    state_ = state;
    stateDidChange();
}

void ZKIPlayerView::configureInfoWithObject(const Object& object) {
    streamableObject_ = object;
    updateFavoriteButton();
}

std::optional<int> ZKIPlayerView::playButtonStateFor(int state) {
    switch (state) {
        case kIdle:
        case kShownAsIdle:
            return ZKIGlobalPlayButton::kPlay;
        case kConnecting:
            return ZKIGlobalPlayButton::kLoading;
        case kPlaying:
            return ZKIGlobalPlayButton::kPause;
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ZKIPlayerView::itemTitle(const Object& object) {
    // A missing item and an empty title both come out as nullopt, so callers have one case to
    // test.
    auto title = object ? object->title() : std::nullopt;
    if (title && title->empty()) return std::nullopt;
    return title;
}

std::optional<std::string> ZKIPlayerView::itemSubtitle(const Object& object) {
    // A station's line is returned as it is; subTitle() is not tried for a station.
    if (const auto radio = std::dynamic_pointer_cast<ENTRadio>(object)) return radio->cityAndFrequency();
    return object ? object->subTitle() : std::nullopt;
}

bool ZKIPlayerView::isFavorite(const Object& object) {
    return object && ZKUFavoritesManager::sharedManager()->isFavorite(object);
}

void ZKIPlayerView::toggleFavorite(const Object& object) {
    const auto favorites = ZKUFavoritesManager::sharedManager();
    if (favorites->isFavorite(object)) {
        favorites->removeFromFavorites(object, ZKUFavoritesManager::Synchronise::Yes);
    } else {
        favorites->addToFavorite(object, ZKUFavoritesManager::Synchronise::Yes);
    }
}

void ZKIPlayerView::awakeFromNib() {
    ui::View::awakeFromNib();
    // The observer is kept by this view, so a strong capture would let the view hold itself alive.
    const auto weak = platform::weakFrom(this);
    favoritesObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUFavoritesManager::kFavoriteNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->updateFavoriteButton();
            // The lock screen's like and dislike follow too.
            ZKINowPlayingInfoCenterManager::sharedManager()->updateFavoriteButton();
        });
    // The notification tells of later changes only, so the first display is made here.
    updateFavoriteButton();
}

void ZKIPlayerView::playButtonDidPress() {
    const auto sound = ZKUSoundManager::sharedInstance();
    if (sound->currentPlayerStatus() != 0) {
        // Playing, loading, buffering, between streams or failed: a station stops, an episode pauses.
        sound->pauseCurrentPlayingObject();
    } else if (sound->currentPlayingObject()) {
        // Reached only at status 0, where the manager's item wins over the one shown here.
        sound->playCurrentPlayingObject();
    } else if (streamableObject_) {
        sound->playObject(streamableObject_);
    }
    AdServicesManager::shareInstance()->showInterstitial(AdServicesManager::kPlayButton);
}
