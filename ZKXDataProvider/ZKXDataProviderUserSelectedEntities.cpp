/*
 * Keeps the user's favourites, recents and disabled music as entries of id, type and subtype in
 * user_selected_entities, while names, images and other details live in tables of their own. The
 * add and remove methods mostly choose a type and subtype and end in addUserSelectedEntity() or
 * removeUserSelectedEntity(); those for podcasts and songs also write or delete the detail row.
 * The lists read the entries back newest first, either joined with their details or bare.
 * podcastsAndRadios() merges two such lists into one, using rowid to settle equal timestamps.
 */
#include <algorithm>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTUserSelectedPodcast.h"
#include "ZKXDataProvider/entities/ENTUserSelectedRadios.h"
#include "platform/runloop/Clock.h"

namespace {

// Every list breaks timestamp ties (one second) by rowid: writing an entry
// again gives it the highest rowid, so the later write comes first.
constexpr const char* kAddEntity =
    "INSERT OR REPLACE INTO user_selected_entities(id, type, subtype) VALUES(?, ?, ?)";
// All three columns must match, so removing a recent entry leaves a favourite with the same id and
// type untouched.
constexpr const char* kRemoveEntity =
    "DELETE FROM user_selected_entities WHERE id = ? AND type = ? AND subtype = ?";
// Selects rowid as a column, like the podcast query below, because podcastsAndRadios() needs it to
// order entries across the two results.
constexpr const char* kSelectedRadios =
    "SELECT id, ord, name, name, image_url, country, geolocation_codes, ignore_metadata, 0, 0, timestamp, "
    "rowid "
    "FROM user_selected_radios WHERE subtype = ? ORDER BY timestamp DESC, rowid DESC";
constexpr const char* kSelectedPodcasts =
    "SELECT id, name, artist, image_url, country_code, timestamp, rowid FROM user_selected_podcasts WHERE "
    "subtype = ? ORDER BY timestamp DESC, rowid DESC";
// Sorts by rowid without selecting it: this list is not merged with another, so no code reads the
// value.
constexpr const char* kSelectedTops =
    "SELECT id, name, artist, stream_url, itunes_url, image_url, country_code, timestamp FROM "
    "user_selected_tops WHERE subtype = ? ORDER BY timestamp DESC, rowid DESC";
constexpr const char* kEntries =
    "SELECT id,type,subtype,timestamp FROM user_selected_entities WHERE subtype = ? ORDER BY timestamp DESC, "
    "rowid DESC";
// The arguments go in as subtype, type, id, the reverse of the insert and delete statements above.
constexpr const char* kFavoriteEntry =
    "SELECT id,type,subtype,timestamp FROM user_selected_entities WHERE subtype = ? and type = ? and id = ?";
// The literals 5 and 0 have to agree with kTypeNews and kSubTypeFavorite, which addNews() writes.
// The inner join leaves out an entry whose radio row no longer exists, though the entry itself
// stays stored.
constexpr const char* kFavoriteNews =
    "SELECT r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, u.timestamp "
    "FROM user_selected_entities u INNER JOIN radio r ON r.id = u.id WHERE u.type = 5 AND u.subtype = 0 "
    "ORDER "
    "BY u.timestamp DESC, u.rowid DESC";
// Here 6 and 0 have to agree with kTypeRadioList and kSubTypeFavorite, as written by
// addFavoriteRadioList().
constexpr const char* kFavoriteRadioLists =
    "SELECT l.id, l.name, l.rank FROM user_selected_entities u INNER JOIN radio_list l ON l.id = u.id WHERE "
    "u.type = 6 AND u.subtype = 0 ORDER BY u.timestamp DESC, u.rowid DESC";

ZKXDatabaseRows rowsOf(const char* sql, const ZKXDatabaseArguments& arguments) {
    return ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(sql, arguments);
}

// An entry with the rowid it was read with, for the merged lists.
struct ReadEntry {
    std::shared_ptr<ENTUserSelectedEntity> entry;
    std::int64_t rowid = 0;
};

// Reader supplies the static createUserSelectedEntityFromDB(). Rows it makes nothing of are
// skipped, and a row without a rowid counts as 0, which places it behind positive rowids of the
// same second.
template <class Reader>
void appendEntries(std::vector<ReadEntry>& entries, const ZKXDatabaseRows& rows) {
    for (const auto& row : rows) {
        if (auto entry = Reader::createUserSelectedEntityFromDB(&row))
            entries.push_back({std::move(entry), ZKXRowValue::integer(row, "rowid").value_or(0)});
    }
}

}  // namespace

// Entries.

void ZKXDataProvider::addUserSelectedEntity(const std::optional<std::int64_t>& entityId,
                                            std::int64_t entityType, std::int64_t entitySubType) {
    if (!entityId) return;
    // The statement does not list timestamp, so a row that replaces an older one takes the
    // column's default and not the old time. Adding an entry again thus does not preserve its
    // former place.
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kAddEntity, {*entityId, entityType, entitySubType});
}

void ZKXDataProvider::removeUserSelectedEntity(const std::optional<std::int64_t>& entityId,
                                               std::int64_t entityType, std::int64_t entitySubType) {
    if (!entityId) return;
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveEntity, {*entityId, entityType, entitySubType});
}

void ZKXDataProvider::addEntity(const std::optional<std::int64_t>& entityId, std::int64_t, std::int64_t) {
    addUserSelectedEntity(entityId, kTypeRadio, kSubTypeFavorite);
}

void ZKXDataProvider::addFavoriteRadio(std::int64_t radioId) {
    addUserSelectedEntity(radioId, kTypeRadio, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentRadio(std::int64_t radioId) {
    addUserSelectedEntity(radioId, kTypeRadio, kSubTypeRecent);
}

void ZKXDataProvider::removeFavoriteRadio(std::int64_t radioId) {
    removeUserSelectedEntity(radioId, kTypeRadio, kSubTypeFavorite);
}

void ZKXDataProvider::removeRecentRadio(std::int64_t radioId) {
    removeUserSelectedEntity(radioId, kTypeRadio, kSubTypeRecent);
}

void ZKXDataProvider::addSelectedPodcast(const std::shared_ptr<ENTPodcast>& podcast,
                                         std::int64_t withSubType) {
    // Without an identifier there is no entry to write, so no row either.
    if (!podcast || !podcast->objectID()) return;
    // Details go in before the entry; in the reverse order, a reader between the two writes could
    // meet an entry whose podcast is not stored yet.
    addPodcastWithIdentifier(*podcast->objectID(), podcast->title(), podcast->subTitle(), podcast->imageURL(),
                             podcast->country_code(), podcast->podcastDescription());
    addUserSelectedEntity(podcast->objectID(), kTypePodcast, withSubType);
}

void ZKXDataProvider::addSelectedPodcastEpisode(const std::shared_ptr<ENTPodcastEpisode>& episode,
                                                std::int64_t withSubType) {
    // The episode itself is not recorded, only its parent podcast, so two episodes of one podcast
    // lead to the same entry.
    if (episode) addSelectedPodcast(episode->parentPodcast(), withSubType);
}

void ZKXDataProvider::removeUserSelectedPodcast(std::int64_t podcastId, std::int64_t withSubType,
                                                DetailRow withDelete) {
    // The podcast row is deleted by id alone, without regard to subtype, so Delete suits a podcast
    // that no other entry still refers to.
    if (withDelete == DetailRow::Delete) removePodcast(podcastId);
    removeUserSelectedEntity(podcastId, kTypePodcast, withSubType);
}

void ZKXDataProvider::addFavoritePodcast(const std::shared_ptr<ENTPodcast>& podcast) {
    addSelectedPodcast(podcast, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentPodcast(const std::shared_ptr<ENTPodcast>& podcast) {
    addSelectedPodcast(podcast, kSubTypeRecent);
}

void ZKXDataProvider::addFavoritePodcastEpisodio(const std::shared_ptr<ENTPodcastEpisode>& episode) {
    addSelectedPodcastEpisode(episode, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentPodcastEpisodio(const std::shared_ptr<ENTPodcastEpisode>& episode) {
    addSelectedPodcastEpisode(episode, kSubTypeRecent);
}

void ZKXDataProvider::removeFavoritePodcast(std::int64_t podcastId, DetailRow deletePodcast) {
    removeUserSelectedPodcast(podcastId, kSubTypeFavorite, deletePodcast);
}

void ZKXDataProvider::removeRecentPodcast(std::int64_t podcastId, DetailRow deletePodcast) {
    removeUserSelectedPodcast(podcastId, kSubTypeRecent, deletePodcast);
}

void ZKXDataProvider::addSelectedTop(const std::shared_ptr<ENTTop>& top, std::int64_t withSubType) {
    addTop(top);
    // With a null song both steps do nothing: addTop() returns false and the missing identifier
    // stops the entry.
    addUserSelectedEntity(top ? top->objectID() : std::nullopt, kTypeTop, withSubType);
}

// Removes the entry only. What happens to the row in tops is settled by the callers: some delete
// it outright, others ask their DetailRow argument.
void ZKXDataProvider::removeSelectedTop(std::int64_t topId, std::int64_t withSubType) {
    removeUserSelectedEntity(topId, kTypeTop, withSubType);
}

void ZKXDataProvider::addFavoriteMusic(const std::shared_ptr<ENTMusic>& music) {
    // addMusic() is used here and not addTop() because it also stores the song's country code. The
    // entry type is kTypeTop either way.
    addMusic(music);
    addUserSelectedEntity(music ? music->objectID() : std::nullopt, kTypeTop, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentTop(const std::shared_ptr<ENTTop>& top) {
    addSelectedTop(top, kSubTypeRecent);
}

void ZKXDataProvider::removeFavoriteMusic(std::int64_t topId, DetailRow deleteTop) {
    removeUserSelectedEntity(topId, kTypeTop, kSubTypeFavorite);
    if (deleteTop == DetailRow::Delete) removeMusic(topId);
}

void ZKXDataProvider::addFavoriteTop(const std::shared_ptr<ENTTop>& top) {
    addSelectedTop(top, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentMusic(const std::shared_ptr<ENTMusic>& music) {
    addMusic(music);
    addUserSelectedEntity(music ? music->objectID() : std::nullopt, kTypeTop, kSubTypeRecent);
}

// Takes no DetailRow: the row in tops is deleted along with the entry, where removeFavoriteMusic()
// leaves that choice to its caller.
void ZKXDataProvider::removeFavoriteTop(std::int64_t topId) {
    removeSelectedTop(topId, kSubTypeFavorite);
    removeTop(topId);
}

void ZKXDataProvider::removeRecentTop(std::int64_t topId) {
    removeSelectedTop(topId, kSubTypeRecent);
    removeTop(topId);
}

void ZKXDataProvider::removeRecentMusic(std::int64_t topId, DetailRow deleteTop) {
    removeSelectedTop(topId, kSubTypeRecent);
    if (deleteTop == DetailRow::Delete) removeMusic(topId);
}

void ZKXDataProvider::addFavoriteRadioList(std::int64_t listId) {
    addUserSelectedEntity(listId, kTypeRadioList, kSubTypeFavorite);
}

void ZKXDataProvider::removeFavoriteRadioList(std::int64_t listId) {
    removeUserSelectedEntity(listId, kTypeRadioList, kSubTypeFavorite);
}

// User-added stations have a type of their own, so removing user-added station 7 does not touch
// the entry of a kTypeRadio station 7.
void ZKXDataProvider::addFavoriteUserAddedRadio(std::int64_t radioId) {
    addUserSelectedEntity(radioId, kTypeUserAddedRadio, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentUserAddedRadio(std::int64_t radioId) {
    addUserSelectedEntity(radioId, kTypeUserAddedRadio, kSubTypeRecent);
}

void ZKXDataProvider::removeFavoriteUserAddedRadio(std::int64_t radioId) {
    removeUserSelectedEntity(radioId, kTypeUserAddedRadio, kSubTypeFavorite);
}

void ZKXDataProvider::removeRecentUserAddedRadio(std::int64_t radioId) {
    removeUserSelectedEntity(radioId, kTypeUserAddedRadio, kSubTypeRecent);
}

void ZKXDataProvider::addFavoriteApplicationMusic(std::int64_t musicId) {
    addUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeFavorite);
}

void ZKXDataProvider::addRecentApplicationMusic(std::int64_t musicId) {
    addUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeRecent);
}

void ZKXDataProvider::removeFavoriteApplicationMusic(std::int64_t musicId) {
    removeUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeFavorite);
}

void ZKXDataProvider::removeRecentApplicationMusic(std::int64_t musicId) {
    removeUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeRecent);
}

// Overloads with care: this one-argument form removes an entry of type kTypeApplicationMusic,
// while the form with a DetailRow works on kTypeTop. Adding or dropping the second argument
// changes which kind of entry is removed.
void ZKXDataProvider::removeFavoriteMusic(std::int64_t musicId) {
    removeUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeFavorite);
}

// Disabling is stored as the presence of an entry, so it adds a row and enableAppMusic() deletes
// it. Favourite and recent entries of the same music have other subtypes and are not removed by
// enabling.
void ZKXDataProvider::disableAppMusic(std::int64_t musicId) {
    addUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeNoListen);
}

void ZKXDataProvider::enableAppMusic(std::int64_t musicId) {
    removeUserSelectedEntity(musicId, kTypeApplicationMusic, kSubTypeNoListen);
}

void ZKXDataProvider::addNews(std::int64_t newsId) {
    addUserSelectedEntity(newsId, kTypeNews, kSubTypeFavorite);
}

void ZKXDataProvider::removeNews(std::int64_t newsId) {
    removeUserSelectedEntity(newsId, kTypeNews, kSubTypeFavorite);
}

// Lists.

ENTList<ENTRadio> ZKXDataProvider::allFavoriteRadios() {
    return radiosFromRows(rowsOf(kSelectedRadios, {kSubTypeFavorite}));
}

ENTList<ENTRadio> ZKXDataProvider::allRecentRadios() {
    return radiosFromRows(rowsOf(kSelectedRadios, {kSubTypeRecent}));
}

ENTList<ENTPodcast> ZKXDataProvider::allFavoritePodcast() {
    return ENTPodcast::createPodcastsFromDB(rowsOf(kSelectedPodcasts, {kSubTypeFavorite}));
}

ENTList<ENTPodcast> ZKXDataProvider::allRecentsPodcasts() {
    return ENTPodcast::createPodcastsFromDB(rowsOf(kSelectedPodcasts, {kSubTypeRecent}));
}

// addFavoriteMusic() and addFavoriteTop() write the same type and subtype, so this list and
// allFavoriteTops() run the same query and hold the same songs. The two recent lists are paired in
// the same way.
ENTList<ENTMusic> ZKXDataProvider::allFavoriteMusics() {
    return ENTMusic::createMusicsFromDB(rowsOf(kSelectedTops, {kSubTypeFavorite}));
}

ENTList<ENTMusic> ZKXDataProvider::allFavoriteTops() {
    return ENTMusic::createMusicsFromDB(rowsOf(kSelectedTops, {kSubTypeFavorite}));
}

ENTList<ENTMusic> ZKXDataProvider::allRecentTops() {
    return ENTMusic::createMusicsFromDB(rowsOf(kSelectedTops, {kSubTypeRecent}));
}

ENTList<ENTMusic> ZKXDataProvider::allRecentMusics() {
    return ENTMusic::createMusicsFromDB(rowsOf(kSelectedTops, {kSubTypeRecent}));
}

namespace {

// The podcasts and stations of one subtype, newest first; entries of the
// same second in the order they were written, the later first.
ENTList<ENTStreamableObject> podcastsAndRadios(std::int64_t subtype) {
    std::vector<ReadEntry> entries;
    appendEntries<ENTUserSelectedPodcast>(entries, rowsOf(kSelectedPodcasts, {subtype}));
    appendEntries<ENTUserSelectedRadios>(entries, rowsOf(kSelectedRadios, {subtype}));
    // Each query is sorted already, but the combined vector holds all podcasts before all
    // stations. For example, podcasts with rowids 4 (time 100) and 2 (time 90) and a station with
    // rowid 5 (time 100) end up as station 5, podcast 4, podcast 2.
    std::stable_sort(entries.begin(), entries.end(), [](const ReadEntry& a, const ReadEntry& b) {
        const auto order = a.entry->compare(*b.entry);
        if (order != ENTComparisonResult::OrderedSame) return order == ENTComparisonResult::OrderedAscending;
        // Compares strictly, so an entry never sorts before itself, as std::stable_sort requires.
        return a.rowid > b.rowid;
    });
    ENTList<ENTStreamableObject> items;
    items.reserve(entries.size());
    for (auto& read : entries) items.push_back(read.entry->object);
    return items;
}

}  // namespace

ENTList<ENTStreamableObject> ZKXDataProvider::allFavorites() {
    return podcastsAndRadios(kSubTypeFavorite);
}

ENTList<ENTStreamableObject> ZKXDataProvider::allRecents() {
    return podcastsAndRadios(kSubTypeRecent);
}

// Returns bare entries of every type, without names or images, whereas allFavorites() covers
// podcasts and stations only.
ENTList<ENTEntity> ZKXDataProvider::allFavoriteUserSelectedEntities() {
    return ENTEntity::createEntitiesFromDB(rowsOf(kEntries, {kSubTypeFavorite}));
}

ENTList<ENTEntity> ZKXDataProvider::allRecentUserSelectedEntities() {
    return ENTEntity::createEntitiesFromDB(rowsOf(kEntries, {kSubTypeRecent}));
}

ENTList<ENTEntity> ZKXDataProvider::allNoListenUserSelectedEntities() {
    return ENTEntity::createEntitiesFromDB(rowsOf(kEntries, {kSubTypeNoListen}));
}

ENTList<ENTRadio> ZKXDataProvider::allFavoriteNews() {
    return radiosFromRows(rowsOf(kFavoriteNews, {}));
}

std::vector<std::shared_ptr<ENTRadioList>> ZKXDataProvider::allFavoriteRadioLists() {
    return ENTRadioList::createRadioListsFromDB(rowsOf(kFavoriteRadioLists, {}));
}

double ZKXDataProvider::timestampFromFavorite(const std::shared_ptr<ENTStreamableObject>& object) {
    const auto type = getTypeFrom(object.get());
    // A null object is stopped here: getTypeFrom() gives kTypeOther for it, and the short-circuit
    // keeps objectID() from being called.
    if (type != kTypeOther && object->objectID()) {
        auto rows = rowsOf(kFavoriteEntry, {kSubTypeFavorite, type, *object->objectID()});
        if (!rows.empty()) {
            if (auto timestamp = ZKXRowValue::integer(rows.front(), "timestamp"))
                return static_cast<double>(*timestamp);
        }
    }
    // An object without a stored favourite time gets the current time in seconds, with fractions:
    // 1500 ms after the epoch gives 1.5. The result alone does not tell a caller whether the
    // object is a favourite.
    const auto now = platform::Clock::current()->wallNow().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

ENTList<ENTUserSelectedEntity> ZKXDataProvider::mergeAndSortArray(
    const ENTList<ENTUserSelectedEntity>& first, const ENTList<ENTUserSelectedEntity>& withArray) {
    ENTList<ENTUserSelectedEntity> merged = first;
    merged.insert(merged.end(), withArray.begin(), withArray.end());
    // Ties keep their input order, so entries of first precede those of withArray; rowid plays no
    // part here, unlike in podcastsAndRadios(). The pointers must not be null, since the
    // comparison dereferences them.
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        return a->compare(*b) == ENTComparisonResult::OrderedAscending;
    });
    return merged;
}

// dynamic_cast on a null pointer yields null, so a null object falls through to kTypeOther. Types
// such as kTypeNews or kTypeUserAddedRadio are not returned, so timestampFromFavorite() does not
// look up entries stored under them.
std::int64_t ZKXDataProvider::getTypeFrom(const ENTStreamableObject* object) {
    if (dynamic_cast<const ENTRadio*>(object)) return kTypeRadio;
    if (dynamic_cast<const ENTTop*>(object)) return kTypeTop;
    if (dynamic_cast<const ENTPodcast*>(object)) return kTypePodcast;
    return kTypeOther;
}
