/*
 * Keeps the user's favourites and recents: it changes them in the ZKXDataProvider store, tells the
 * delegate and observers, and passes changes on to the web service for a signed-in user. Four
 * lists are cached on first reading and dropped together by forgetLists after each change, which
 * has to happen before anyone is told, since listeners read the lists again. Local changes flow
 * out through addFavoriteToService and removeFavoriteToService; lists from the service come in
 * through the two synchronise methods, which use Synchronise::No so that they are not sent back.
 * Recents also feed the widget's settings suite.
 */
#include "services/ZKUFavoritesManager.h"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "platform/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoriteSynchroniseManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUMetaInfoEngine.h"
#include "services/ZKUOperationManager.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "services/ZKUServiceAnswer.h"
#include "services/ZKUSynchronizeManager.h"

namespace {

using nlohmann::json;
using Item = ZKUFavoritesManager::Item;

constexpr auto kDetailsDelay = std::chrono::milliseconds(200);
constexpr std::size_t kDefaultListSize = 10;

// Two items without ids are not the same. The kind is not compared, so callers have to make sure
// that both items are of one kind.
bool sameID(const ENTStreamableObject& a, const ENTStreamableObject& b) {
    return a.objectID() && b.objectID() && *a.objectID() == *b.objectID();
}

template <class List>
bool containsID(const List& list, const ENTStreamableObject& item) {
    for (const auto& entry : list) {
        if (sameID(*entry, item)) return true;
    }
    return false;
}

// The kind key of the service for an item: an episode travels as its podcast.
std::string serviceKind(const Item& item) {
    if (std::dynamic_pointer_cast<ENTRadio>(item)) return "radio";
    if (std::dynamic_pointer_cast<ENTPodcast>(item) || std::dynamic_pointer_cast<ENTPodcastEpisode>(item))
        return "podcast";
    // Saved songs and chart entries both end here, as does anything that is neither a station, a
    // podcast nor an episode.
    return "music";
}

// An episode stands for its podcast; any other item for itself.
Item keptItem(const Item& item) {
    // The result is null when the episode has no podcast, so callers check it before use.
    if (auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(item)) return episode->parentPodcast();
    return item;
}

// Success block shared by add, remove and get: the list in the answer to a change is applied just
// like that of a fetch.
void applyServiceList(const json& favorites) {
    ZKUSynchronizeManager::synchroniseFavorites(favorites);
}

// Receives the whole request body, not just the change, so what is queued can be sent again as it
// is.
void queueFailedChange(const json& body) {
    ZKUOperationManager::sharedInstance()->addOperation(body);
}

// A podcast's detail row serves both the favourites and the recents, so removing it from one list
// may delete the row only when the other no longer needs it.
ZKXDataProvider::DetailRow keepRowWhen(bool stillUsed) {
    return stillUsed ? ZKXDataProvider::DetailRow::Keep : ZKXDataProvider::DetailRow::Delete;
}

template <class T>
std::vector<T> firstOf(std::vector<T> list, std::size_t count) {
    // Only ever shortens: 25 entries become the first 10, while 4 stay 4.
    if (list.size() > count) list.resize(count);
    return list;
}

}  // namespace

std::shared_ptr<ZKUFavoritesManager> ZKUFavoritesManager::sharedManager() {
    // The manager has to be owned by a shared_ptr, as it is here: otherwise weak_from_this gives
    // an empty pointer and the fetches of the synchronise methods have no manager to report to.
    return platform::SharedInstance<ZKUFavoritesManager>::get(
        [] { return std::make_shared<ZKUFavoritesManager>(); });
}

std::vector<Item> ZKUFavoritesManager::recentPodcastsAndRadios() {
    // Reads the store only when no cached list is there. The caller gets a copy, so a loop over
    // the result stays valid when forgetLists drops the cache in its middle; addToRecents and the
    // cleaning methods rely on this. The three favourites getters below work the same way.
    if (!recents_) recents_ = ZKXDataProvider::allRecents();
    return *recents_;
}

std::vector<std::shared_ptr<ENTRadio>> ZKUFavoritesManager::favoriteRadios() {
    if (!favoriteRadios_) favoriteRadios_ = ZKXDataProvider::allFavoriteRadios();
    return *favoriteRadios_;
}

std::vector<std::shared_ptr<ENTPodcast>> ZKUFavoritesManager::favoritePodcasts() {
    if (!favoritePodcasts_) favoritePodcasts_ = ZKXDataProvider::allFavoritePodcast();
    return *favoritePodcasts_;
}

std::vector<std::shared_ptr<ENTMusic>> ZKUFavoritesManager::favoriteMusics() {
    if (!favoriteMusics_) favoriteMusics_ = ZKXDataProvider::allFavoriteMusics();
    return *favoriteMusics_;
}

std::vector<Item> ZKUFavoritesManager::getFavoritesPodcastsAndRadios() {
    // Goes to the store at each call, past the cached lists.
    return ZKXDataProvider::allFavorites();
}

// Radios come first, then podcasts, then songs; sendAllFavorites sends them in this order.
std::vector<Item> ZKUFavoritesManager::allFavorites() {
    std::vector<Item> all;
    for (auto& radio : favoriteRadios()) all.push_back(radio);
    for (auto& podcast : favoritePodcasts()) all.push_back(podcast);
    for (auto& song : favoriteMusics()) all.push_back(song);
    return all;
}

bool ZKUFavoritesManager::isFavorite(const Item& item) {
    if (!item) return false;
    if (auto song = std::dynamic_pointer_cast<ENTTop>(item)) {
        // A song has to agree in id and title. A favourite without a title never matches, which is
        // why synchroniseMusic takes no untitled song.
        for (const auto& favorite : favoriteMusics()) {
            if (sameID(*favorite, *song) && favorite->title() && favorite->title() == song->title())
                return true;
        }
        return false;
    }
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(item))
        return containsID(favoritePodcasts(), *podcast);
    // An episode counts as a favourite when its podcast is one, since the podcast is what the
    // service keeps for it.
    if (auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(item))
        return episode->parentPodcast() && isFavorite(episode->parentPodcast());
    if (auto radio = std::dynamic_pointer_cast<ENTRadio>(item)) return containsID(favoriteRadios(), *radio);
    return false;
}

bool ZKUFavoritesManager::isRecent(const Item& item) {
    auto kept = keptItem(item);
    // Songs are never recents, so they are ruled out before the list is read.
    if (!kept || std::dynamic_pointer_cast<ENTTop>(kept)) return false;
    const bool radio = std::dynamic_pointer_cast<ENTRadio>(kept) != nullptr;
    const bool podcast = std::dynamic_pointer_cast<ENTPodcast>(kept) != nullptr;
    for (const auto& recent : recentPodcastsAndRadios()) {
        // Stations and podcasts share this list and their ids may coincide: station 7 must not
        // match podcast 7.
        const bool sameKind = (radio && std::dynamic_pointer_cast<ENTRadio>(recent)) ||
                              (podcast && std::dynamic_pointer_cast<ENTPodcast>(recent));
        if (sameKind && sameID(*recent, *kept)) return true;
    }
    return false;
}

void ZKUFavoritesManager::addToFavorite(const Item& item, Synchronise synchronise) {
    // A repeated add ends here, with no notification and no request.
    if (!item || isFavorite(item)) return;
    delegate_.callOptional("favoriteTaskDidCompleted",
                           &ZKUFavoritesManagerDelegate::favoriteTaskDidCompleted);

    // The order of the tests matters: ENTMusic comes before ENTTop so that a saved song is stored
    // as it is, and only a plain chart entry is first converted with createFromTop.
    if (auto song = std::dynamic_pointer_cast<ENTMusic>(item)) {
        ZKXDataProvider::addFavoriteMusic(song);
    } else if (auto top = std::dynamic_pointer_cast<ENTTop>(item)) {
        ZKXDataProvider::addFavoriteMusic(ENTMusic::createFromTop(*top));
    } else if (auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(item)) {
        ZKXDataProvider::addFavoritePodcastEpisodio(episode);
    } else if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(item)) {
        ZKXDataProvider::addFavoritePodcast(podcast);
    } else if (auto radio = std::dynamic_pointer_cast<ENTRadio>(item); radio && radio->objectID()) {
        ZKXDataProvider::addFavoriteRadio(*radio->objectID());
    }
    // The lists are dropped before the notification goes out; otherwise an observer that reads
    // them could get the state from before the change.
    forgetLists();
    postFavoritesChanged();

    // A change that came from the service passes No: it is stored and announced, but the
    // delegate's didAddFavorite and the request are skipped, so the service does not get its own
    // list back.
    if (synchronise == Synchronise::Yes) {
        delegate_.callOptional("didAddFavorite:", &ZKUFavoritesManagerDelegate::didAddFavorite, item);
        addFavoriteToService(item);
    }
}

// Removes the item from the store and nothing more: cached lists, notifications and the service
// are left to the callers. It returns false when the item has no id or is of no known kind. It
// does not ask whether the item is a favourite, which lets removeEachFavorite use it for entries
// that isFavorite would not match.
bool ZKUFavoritesManager::removeFavoriteFromStore(const Item& item) {
    if (auto song = std::dynamic_pointer_cast<ENTTop>(item)) {
        // The song's row is shared with no recent: songs never are recents.
        if (!song->objectID()) return false;
        ZKXDataProvider::removeFavoriteMusic(*song->objectID(), ZKXDataProvider::DetailRow::Delete);
        return true;
    }
    // Thanks to keptItem an episode removes its podcast. The detail row stays if the podcast is
    // still among the recents, which would otherwise lose its details.
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(keptItem(item))) {
        if (!podcast->objectID()) return false;
        ZKXDataProvider::removeFavoritePodcast(*podcast->objectID(), keepRowWhen(isRecent(podcast)));
        return true;
    }
    if (auto radio = std::dynamic_pointer_cast<ENTRadio>(item); radio && radio->objectID()) {
        ZKXDataProvider::removeFavoriteRadio(*radio->objectID());
        return true;
    }
    return false;
}

void ZKUFavoritesManager::removeFromFavorites(const Item& item, Synchronise synchronise) {
    if (!item || !isFavorite(item)) return;
    removeFavoriteFromStore(item);
    // Same order as in addToFavorite: store, cached lists, notification, and only then the
    // delegate and the service.
    forgetLists();
    postFavoritesChanged();

    if (synchronise == Synchronise::Yes) {
        delegate_.callOptional("didRemoveFavorite:", &ZKUFavoritesManagerDelegate::didRemoveFavorite, item);
        removeFavoriteToService(item);
    }
}

void ZKUFavoritesManager::addToRecents(const Item& item) {
    // With recents switched off in the settings nothing is recorded; entries already stored stay.
    if (!item || !ZKUDefaults::getShowRecents()) return;
    auto kept = keptItem(item);
    if (!kept) return;

    const auto kind = ZKXDataProvider::getTypeFrom(kept.get());
    for (const auto& recent : recentPodcastsAndRadios()) {
        // An earlier entry for the same item is removed first, so that the item is added anew
        // instead of appearing twice. The loop runs over a copy, so `recent` stays valid while
        // removeFromRecents drops the cache. For a repeated item the recents notification goes out
        // twice, once for this removal and once at the end.
        if (ZKXDataProvider::getTypeFrom(recent.get()) == kind && sameID(*recent, *kept)) {
            removeFromRecents(recent);
            break;
        }
    }

    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(kept)) {
        ZKXDataProvider::addRecentPodcast(podcast);
    } else if (auto radio = std::dynamic_pointer_cast<ENTRadio>(kept); radio && radio->objectID()) {
        ZKXDataProvider::addRecentRadio(*radio->objectID());
    }
    // Needed before the next line, which would otherwise count the list as it was before the add.
    forgetLists();

    auto recents = recentPodcastsAndRadios();
    // A call adds at most one entry, so dropping the last one is enough to bring a list that was
    // within kMaximumRecents back to the limit.
    if (recents.size() > kMaximumRecents) {
        removeFromRecents(recents.back());
        forgetLists();
    }
    updateRecentInfo();
}

void ZKUFavoritesManager::removeFromRecents(const Item& item) {
    // Besides skipping unknown items, isRecent guarantees that the item has an id, because sameID
    // requires one on both sides. The dereferences of objectID below depend on that.
    if (!item || !isRecent(item)) return;
    auto kept = keptItem(item);
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(kept)) {
        ZKXDataProvider::removeRecentPodcast(*podcast->objectID(), keepRowWhen(isFavorite(podcast)));
    } else if (auto radio = std::dynamic_pointer_cast<ENTRadio>(kept)) {
        ZKXDataProvider::removeRecentRadio(*radio->objectID());
    }
    // updateRecentInfo rebuilds the widget's list from recentPodcastsAndRadios, so the old cache
    // has to go first.
    forgetLists();
    updateRecentInfo();
}

void ZKUFavoritesManager::updateRecentInfo() {
    platform::NotificationCenter::defaultCenter().post(kRecentNotification);
    updateWidgetRecentInfo();
}

namespace {

// The widget's settings suite and key as the delegate names them; none when it names no both.
struct WidgetList {
    platform::SettingsStore* suite = nullptr;
    std::string key;
};

std::optional<WidgetList> widgetList(const platform::WeakDelegate<ZKUFavoritesManagerDelegate>& delegate) {
    // Both answers are needed, so a delegate that implements only one of the two methods counts as
    // having no widget.
    if (!delegate.respondsTo("recentWidgetGroupId") || !delegate.respondsTo("recentWidgetUDKey"))
        return std::nullopt;
    auto group =
        delegate.callOptional("recentWidgetGroupId", &ZKUFavoritesManagerDelegate::recentWidgetGroupId);
    auto key = delegate.callOptional("recentWidgetUDKey", &ZKUFavoritesManagerDelegate::recentWidgetUDKey);
    // Each result is an optional inside an optional: the outer one is empty when the call was not
    // made, the inner one when the delegate has no value to give.
    if (!group || !*group || !key || !*key) return std::nullopt;
    try {
        // The pointer refers to a store that SettingsStore owns; WidgetList does not free it.
        return WidgetList{&platform::SettingsStore::suite(**group), **key};
    } catch (const std::invalid_argument&) {
        // A group id that cannot name a suite is logged and treated as no widget, so the exception
        // does not reach the code that changed the recents.
        platform::log("ZKUFavoritesManager: no settings suite can be named \"%s\"", (*group)->c_str());
        return std::nullopt;
    }
}

}  // namespace

void ZKUFavoritesManager::updateWidgetRecentInfo() {
    auto widget = widgetList(delegate_);
    if (!widget) return;
    json list = json::array();
    for (const auto& recent : recentPodcastsAndRadios()) {
        // The limit counts the stations written, not the recents read: podcasts are skipped
        // without using up a place. The check stands at the top so that nothing is converted once
        // the list is full.
        if (list.size() >= kMaximumWidgetRecents) break;
        if (auto radio = std::dynamic_pointer_cast<ENTRadio>(recent)) {
            auto dictionary = radio->createDictionaryFromRadio();
            if (!dictionary.is_null()) list.push_back(std::move(dictionary));
        }
    }
    // Replaces the stored list as a whole. When no station is left among the recents, an empty
    // list is written, so the widget does not keep old stations.
    widget->suite->setObject(widget->key, list);
}

void ZKUFavoritesManager::initUpdateWidgetRecentInfo() {
    auto widget = widgetList(delegate_);
    // Fills the widget's key only when nothing is stored under it yet. Going through
    // updateRecentInfo also posts the recents notification.
    if (widget && !widget->suite->objectForKey(widget->key)) updateRecentInfo();
}

std::vector<std::shared_ptr<ENTRadio>> ZKUFavoritesManager::defaultRecommendedRadios() {
    // The first stations alone are read, not the country's whole list (a start reads them).
    auto ids = ZKXDataProvider::radioIdsForCountryCode(ZKUDefaults::currentCountry()->countryCode);
    auto radios = ZKXDataProvider::radiosWithIds(firstOf(std::move(ids), kDefaultListSize));
    // Ids without a station are dropped after the cut to ten and not made up for: ten ids of which
    // two do not resolve give eight stations.
    std::erase(radios, nullptr);
    return radios;
}

std::vector<std::shared_ptr<ENTRadio>> ZKUFavoritesManager::defaultYouMayLike() {
    return firstOf(ZKXDataProvider::allRadios(), kDefaultListSize);
}

void ZKUFavoritesManager::addFavoriteToService(const Item& item) {
    if (!item || !ZKULoginManager::isLogged()) return;
    // The request is built inside the block, so its body carries the service timestamp stored at
    // the moment the block runs. A failed add goes to the operation queue through
    // queueFailedChange.
    ZKUOperationManager::sharedInstance()->sendQueuedThen([item] {
        ZKUFavoriteSynchroniseManager::addFavoriteToService(serviceKind(item), item, applyServiceList,
                                                            queueFailedChange);
    });
}

void ZKUFavoritesManager::removeFavoriteToService(const Item& item) {
    if (!item || !ZKULoginManager::isLogged()) return;
    // Kind and id both refer to the podcast when an episode is removed: an episode of podcast 7 is
    // sent as {"podcast": 7}. The block captures just these two values and does not need the item
    // any more.
    auto kept = keptItem(item);
    if (!kept || !kept->objectID()) return;
    ZKUOperationManager::sharedInstance()->sendQueuedThen([kind = serviceKind(item), id = *kept->objectID()] {
        ZKUFavoriteSynchroniseManager::removeFavoriteFromService(kind, id, applyServiceList,
                                                                 queueFailedChange);
    });
}

void ZKUFavoritesManager::getFavoritesFromService() {
    if (!ZKULoginManager::isLogged()) return;
    // A "get" that fails is not queued.
    ZKUOperationManager::sharedInstance()->sendQueuedThen(
        [] { ZKUFavoriteSynchroniseManager::getFavoritesFromService(applyServiceList, nullptr); });
}

void ZKUFavoritesManager::sendAllFavorites() {
    // Sends one request per favourite, not one for the whole list; for a signed-out user each call
    // returns at once.
    for (const auto& item : allFavorites()) addFavoriteToService(item);
}

void ZKUFavoritesManager::synchroniseRadioAndPodcast(const std::vector<json>& items) {
    // An empty list leaves the local favourites alone. Any other list replaces them: they are
    // cleared first, then filled again from the items.
    if (items.empty()) return;
    cleanRadioAndPodcastFavorites();
    for (const auto& item : items) {
        // An item with both keys counts as a station, and one whose "radio" is not a whole number
        // is skipped without a look at "podcast".
        if (auto radio = item.find("radio"); radio != item.end()) {
            auto id = ZKUServiceAnswer::integerValue(*radio);
            if (!id) continue;
            // A station that the catalogue lacks or hides is left out.
            if (auto station = ZKXDataProvider::radioWithID(*id)) addToFavorite(station, Synchronise::No);
        } else if (auto podcast = item.find("podcast"); podcast != item.end()) {
            auto id = ZKUServiceAnswer::integerValue(*podcast);
            if (!id) continue;
            // Stations are back when this method returns, but podcasts follow one by one as their
            // details arrive. The weak reference keeps a pending fetch from holding the manager
            // alive.
            fetchPodcastInfo(
                *id, ENTDictionary::text(item, "country_code"),
                platform::bindWeak(weak_from_this(),
                                   [](ZKUFavoritesManager& self, const std::shared_ptr<ENTPodcast>& found) {
                                       self.addToFavorite(found, Synchronise::No);
                                   }));
        }
    }
}

void ZKUFavoritesManager::synchroniseMusic(const std::vector<json>& items) {
    // Works like the method above, for songs only; the stations and podcasts are not touched.
    if (items.empty()) return;
    cleanMusicFavorites();
    for (const auto& item : items) {
        auto music = item.find("music");
        if (music == item.end()) continue;
        auto id = ZKUServiceAnswer::integerValue(*music);
        if (!id) continue;
        auto country = ENTDictionary::text(item, "country_code");
        // The device's region stands in for a country that is missing or empty, because the song
        // is looked up by id and country together.
        if (!country || country->empty()) country = ZKIDeviceInfo::currentCountryCode();
        fetchMusicInfo(*id, country,
                       platform::bindWeak(weak_from_this(), [](ZKUFavoritesManager& self,
                                                               const std::shared_ptr<ENTMusic>& song) {
                           // The lookup may hand over no song or one without a title; neither
                           // becomes a favourite, as isFavorite could not recognise it later.
                           if (song && song->title()) self.addToFavorite(song, Synchronise::No);
                       }));
    }
}

void ZKUFavoritesManager::fetchPodcastInfo(std::int64_t podcastId,
                                           const std::optional<std::string>& countryCode,
                                           PodcastBlock onCompletion) {
    platform::Queue::main().after(
        kDetailsDelay, [podcastId, countryCode, onCompletion = std::move(onCompletion)] {
            ZKUPodcastsDataProvider::sharedInstance()->podcastById(
                podcastId,
                [countryCode, onCompletion](const std::shared_ptr<ENTPodcast>& podcast) {
                    // When no podcast is found onCompletion is not called at all, so it never has
                    // to expect null from here.
                    if (!podcast) return;
                    // Set before the podcast is handed on, so that it is stored with the country
                    // from the service's list. Without a code the podcast keeps the one it came
                    // with.
                    if (countryCode) podcast->setCountry_code(countryCode);
                    if (onCompletion) onCompletion(podcast);
                },
                nullptr);
        });
}

void ZKUFavoritesManager::fetchMusicInfo(std::int64_t songId, const std::optional<std::string>& countryCode,
                                         SongBlock onCompleted) {
    platform::Queue::main().after(kDetailsDelay, [songId, countryCode, onCompleted = std::move(onCompleted)] {
        // Unlike fetchPodcastInfo this passes the block straight to the engine, so the block has
        // to check the song itself.
        ZKUMetaInfoEngine::sharedInstance()->seachByIdAndCountryCode(songId, countryCode, onCompleted);
    });
}

// Clears the device only: no removal is sent to the service. With the timestamps back at 0,
// shouldDoSynchronise reports that a fetch is due.
void ZKUFavoritesManager::cleanFavorites() {
    cleanMusicFavorites();
    cleanRadioAndPodcastFavorites();
    ZKUFavoriteSynchroniseManager::cleanFavoriteTimestamps();
}

void ZKUFavoritesManager::cleanMusicFavorites() {
    auto songs = favoriteMusics();
    removeEachFavorite(std::vector<Item>(songs.begin(), songs.end()));
}

void ZKUFavoritesManager::cleanRadioAndPodcastFavorites() {
    auto radios = favoriteRadios();
    auto podcasts = favoritePodcasts();
    // Both lists are read before the first removal and copied into one, since each removal drops
    // the cached lists.
    std::vector<Item> snapshot(radios.begin(), radios.end());
    snapshot.insert(snapshot.end(), podcasts.begin(), podcasts.end());
    removeEachFavorite(snapshot);
}

void ZKUFavoritesManager::removeEachFavorite(const std::vector<Item>& snapshot) {
    // One pass over a snapshot: an entry that the membership test would not recognise still goes,
    // and the clearing always ends.
    for (const auto& item : snapshot) {
        // The result is ignored: an entry without an id cannot be removed and the pass moves on to
        // the next. Each entry posts its own notification, so clearing 20 favourites posts 20.
        removeFavoriteFromStore(item);
        forgetLists();
        postFavoritesChanged();
    }
}

void ZKUFavoritesManager::forgetLists() {
    // All four go together because the lists depend on each other: removing a favourite podcast,
    // for one, asks the recents whether its detail row may go.
    recents_.reset();
    favoriteRadios_.reset();
    favoritePodcasts_.reset();
    favoriteMusics_.reset();
}

void ZKUFavoritesManager::postFavoritesChanged() {
    platform::NotificationCenter::defaultCenter().post(kFavoriteNotification);
}
