#pragma once
// What the user keeps: favourite stations, podcasts (an episode counts as its podcast) and chart
// songs (kept as saved copies), and the recents list of stations and podcasts. Every read, every
// membership test and every add or remove of the screens goes through here.
//
// Each change is written to the user tables of the catalogue database (ZKXDataProvider), posts
// "K_STREAMABLE_OBJECT_FAVORITE_NOTIFICATION" or "K_STREAMABLE_OBJECT_RECENT_NOTIFICATION" without
// an object, tells the delegate, and, for the changes the user made (synchronise flag set), goes to
// the service (ZKUFavoriteSynchroniseManager.h) when the user is signed in. The recents list holds
// at most 31 entries; the widget's list (at most 6 recent stations, no podcast) is written into the
// app-group settings suite the delegate names.
//
// The four lists are read from the database on first use and kept until the next change, which
// drops every kept list; they come newest first.
//
// Threads: main thread only; database work is synchronous. The shared instance lives for the
// process; tests replace it with ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the
// web-service client throws when a request cannot be started.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

// The main content controller. Every operation is called only when the receiver says it implements
// it (respondsToSelector with the selector named beside it).
class ZKUFavoritesManagerDelegate : public platform::Protocol {
public:
    // "favoriteTaskDidCompleted": an add that passed the first checks, before the item is stored.
    virtual void favoriteTaskDidCompleted() {}
    // "didAddFavorite:" / "didRemoveFavorite:": a change the user made, with the item passed in.
    virtual void didAddFavorite(const std::shared_ptr<ENTStreamableObject>& item) {}
    virtual void didRemoveFavorite(const std::shared_ptr<ENTStreamableObject>& item) {}
    // "recentWidgetGroupId" / "recentWidgetUDKey": the widget's settings suite and key.
    virtual std::optional<std::string> recentWidgetGroupId() { return std::nullopt; }
    virtual std::optional<std::string> recentWidgetUDKey() { return std::nullopt; }
};

class ZKUFavoritesManager : public std::enable_shared_from_this<ZKUFavoritesManager> {
public:
    using Item = std::shared_ptr<ENTStreamableObject>;
    using PodcastBlock = std::function<void(const std::shared_ptr<ENTPodcast>& podcast)>;
    using SongBlock = std::function<void(const std::shared_ptr<ENTMusic>& song)>;

    static constexpr const char* kFavoriteNotification = "K_STREAMABLE_OBJECT_FAVORITE_NOTIFICATION";
    static constexpr const char* kRecentNotification = "K_STREAMABLE_OBJECT_RECENT_NOTIFICATION";
    static constexpr std::size_t kMaximumRecents = 31;
    static constexpr std::size_t kMaximumWidgetRecents = 6;

    static std::shared_ptr<ZKUFavoritesManager> sharedManager();

    void setDelegate(std::weak_ptr<ZKUFavoritesManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ZKUFavoritesManagerDelegate> delegate() const { return delegate_.lock(); }

    // The kept lists, newest first.
    std::vector<Item> recentPodcastsAndRadios();
    std::vector<std::shared_ptr<ENTRadio>> favoriteRadios();
    std::vector<std::shared_ptr<ENTPodcast>> favoritePodcasts();
    std::vector<std::shared_ptr<ENTMusic>> favoriteMusics();
    // Favourite podcasts and stations merged newest first, read anew on every call.
    std::vector<Item> getFavoritesPodcastsAndRadios();
    // Stations, then podcasts, then songs, each newest first.
    std::vector<Item> allFavorites();

    // A chart or saved song by id and title, a podcast by id, an episode by its podcast, a station
    // by id; anything else is not.
    bool isFavorite(const Item& item);
    // A station or podcast by id, an episode by its podcast; a song never is.
    bool isRecent(const Item& item);

    enum class Synchronise { No, Yes };
    // Nothing for no item or a favourite; else completes the delegate's task, stores the item (a
    // chart song as a saved copy, an episode as its podcast), posts the notification and, with
    // Synchronise::Yes, tells the delegate and sends the add.
    void addToFavorite(const Item& item, Synchronise synchronise);
    // Nothing for an item that is no favourite; else removes it (a podcast's row stays while it is a
    // recent), posts the notification and, with Synchronise::Yes, tells the delegate and sends the
    // removal.
    void removeFromFavorites(const Item& item, Synchronise synchronise);

    // Puts a station or podcast (an episode as its podcast) first in the recents when the
    // show-recents setting is on; the oldest entry goes past 31.
    void addToRecents(const Item& item);
    void removeFromRecents(const Item& item);

    // Posts the recents notification and rewrites the widget's list.
    void updateRecentInfo();
    void updateWidgetRecentInfo();
    // Writes the widget's list only when its suite holds nothing under the key yet.
    void initUpdateWidgetRecentInfo();

    // The current country's stations (the first 10 of more than 9) and the catalogue's first 10.
    std::vector<std::shared_ptr<ENTRadio>> defaultRecommendedRadios();
    std::vector<std::shared_ptr<ENTRadio>> defaultYouMayLike();
    // Nothing to do: the lists are read anew on every call.
    void reloadRecommendedRadios() {}

    // ---- Synchronisation with the service (signed-in users only) ----------
    // A flush of the pending operations, then the change; the answer's list replaces the local
    // favourites, a failed change is queued.
    void addFavoriteToService(const Item& item);
    void removeFavoriteToService(const Item& item);
    // A flush, then a "get"; the answer's list replaces the local favourites.
    void getFavoritesFromService();
    // Every favourite station, podcast and song, one add each.
    void sendAllFavorites();
    // Replace the local stations and podcasts / songs with the service's items (oldest first);
    // an empty list keeps the local ones.
    void synchroniseRadioAndPodcast(const std::vector<nlohmann::json>& items);
    void synchroniseMusic(const std::vector<nlohmann::json>& items);
    // 0.2 s later, the podcast / song of the service or the store; nothing on a failure.
    void fetchPodcastInfo(std::int64_t podcastId, const std::optional<std::string>& countryCode,
                          PodcastBlock onCompletion);
    void fetchMusicInfo(std::int64_t songId, const std::optional<std::string>& countryCode,
                        SongBlock onCompleted);
    // Every local favourite out (without synchronising), then both favourites timestamps to 0.
    void cleanFavorites();
    // One pass over the list as it stands; each removal posts the favourites notification.
    void cleanMusicFavorites();
    void cleanRadioAndPodcastFavorites();

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUFavoritesManager>::ScopedReplacement;

private:
    // Drops every kept list, so that the next read asks the database.
    void forgetLists();
    // Removes a favourite by its kind without asking whether it is one; whether a row was addressed.
    bool removeFavoriteFromStore(const Item& item);
    // Removes every item of the list as it was given, posting the notification after each.
    void removeEachFavorite(const std::vector<Item>& snapshot);
    void postFavoritesChanged();

    platform::WeakDelegate<ZKUFavoritesManagerDelegate> delegate_;
    std::optional<std::vector<Item>> recents_;
    std::optional<std::vector<std::shared_ptr<ENTRadio>>> favoriteRadios_;
    std::optional<std::vector<std::shared_ptr<ENTPodcast>>> favoritePodcasts_;
    std::optional<std::vector<std::shared_ptr<ENTMusic>>> favoriteMusics_;
};
