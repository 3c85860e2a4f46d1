#pragma once
// The one set of class operations through which the system reads and writes
// the catalogue and user database. Every operation phrases a fixed statement,
// runs it through ZKXDatabaseWrapper::sharedInstance() and turns the rows
// into entities. Outside values are always bound, never part of a statement.
//
// Families (one source file each, ZKXDataProvider<Family>.cpp): file system,
// search, radios, states, countries, radio lists, genres, cities (with
// frequencies), streams, user-selected entities, podcasts, tops and musics,
// operations, app events, last open URL, records, settings.
//
// Forms, as each operation says:
//   synchronous   the caller waits for the database queue and gets the
//                 entities (every operation without a block);
//   asynchronous  returns at once; the entities reach the block on the main
//                 queue, never before the operation returns;
//   on-complete   the caller waits, and the block gets the entities on the
//                 caller's thread before the operation returns.
// A failed statement reads as no rows (the wrapper logs it): lists come back
// empty, single entities as none.
//
// Hidden stations are left out of every station list and are not returned by
// identifier; favourites and recents still list them. Every station that
// comes out of these operations answers cityAndFrequency() through
// cityAndFrequencyById(), as does any station made elsewhere.
//
// Threads: any thread, also from a block running on the database queue (the
// wrapper then runs the statement inline). Operations block the caller while
// the database queue runs their statements. Blocks run on the main queue or
// on the caller's thread as said above. Nothing throws apart from allocation
// failure and what a block throws (on-complete blocks only; the main queue
// swallows and logs the others).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"
#include "ZKXDataProvider/entities/ENTAppPodcastEvent.h"
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"
#include "ZKXDataProvider/entities/ENTCity.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTEntity.h"
#include "ZKXDataProvider/entities/ENTFrequency.h"
#include "ZKXDataProvider/entities/ENTGenre.h"
#include "ZKXDataProvider/entities/ENTLastOpenURL.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTOperation.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTRadioList.h"
#include "ZKXDataProvider/entities/ENTRecord.h"
#include "ZKXDataProvider/entities/ENTState.h"
#include "ZKXDataProvider/entities/ENTStream.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "ZKXDataProvider/entities/ENTUserSelectedEntity.h"
#include "platform/Error.h"

// A list of entities as the operations return them.
template <class T>
using ENTList = std::vector<std::shared_ptr<T>>;

class ZKXDataProvider {
public:
    // File system: the wrapper's operations of the same names.
    static std::filesystem::path workingDirectory();
    static std::filesystem::path databaseFilePath();
    static std::optional<std::filesystem::path> bundleDatabaseFilePath();
    static bool databaseFileExist();
    static bool removeDatabaseFile();
    static bool copyDatabaseFromMainBundle();
    static bool makeWorkingDirectoryIfNecessary(platform::Error* error);
    // An error of domain "ZKXDataProvider", code 0, with the description (the
    // empty text when none is given).
    static platform::Error errorWithDescription(const std::optional<std::string>& description);
    // Does nothing: the connection is reloaded through the wrapper.
    static void reloadDatabase();
    // Writes one usage session, start and end, whose id and dates are all
    // "123": a check that the statistics tables take writes.
    static void performingWritingTests();

    // Search.
    // At most 50 visible stations, by ord, whose name contains the text
    // (apostrophes turned into blanks, white space trimmed), both without
    // their diacritical marks ("cafe" and "CAFÉ" find "Le Café Crème"), ASCII
    // letters compared without regard to case; "%" and "_" match themselves.
    // Synchronous.
    static std::vector<std::shared_ptr<ENTRadio>> SQLSearchByTerms(const std::string& terms);
    static std::optional<std::string> removeAllAccents(const std::optional<std::string>& text);
    static std::string replaceSingleQuote(const std::string& text);
    // At most 100 visible stations of the full-text table matching `terms`
    // (a full-text match expression, bound), best score first; stations of
    // the country named `country` earn a bonus. A missing value is bound as
    // the empty text. Synchronous.
    static std::vector<std::shared_ptr<ENTRadio>> FTSSearchRadios(const std::optional<std::string>& country,
                                                                  const std::optional<std::string>& terms);

    // ---- Blocks -------------------------------------------------------------
    using RadiosBlock = std::function<void(ENTList<ENTRadio> radios)>;
    using StateBlock = std::function<void(std::shared_ptr<ENTState> state)>;
    using CountriesBlock = std::function<void(ENTList<ENTCountry> countries)>;
    using GenresBlock = std::function<void(ENTList<ENTGenre> genres)>;
    using CitiesBlock = std::function<void(ENTList<ENTCity> cities)>;
    using FrequenciesBlock = std::function<void(ENTList<ENTFrequency> frequencies)>;

    // ---- Radios -------------------------------------------------------------
    // Station columns: id, ord, name, image_url, country, geolocation_codes,
    // ignore_metadata, hidden, has_metadata.

    // Every visible station by ord.
    static ENTList<ENTRadio> allRadios();
    // The same, asynchronously; nothing without a block.
    static void allRadios(RadiosBlock completedBlock);
    // The list's visible stations in list order; they carry no ord.
    static ENTList<ENTRadio> allRadiosByList(std::int64_t listId);
    // None when absent or hidden.
    static std::shared_ptr<ENTRadio> radioWithID(std::int64_t radioId);
    // Visible stations of the genre in the country, by ord.
    static ENTList<ENTRadio> allRadiosForGenre(std::int64_t genreId, std::int64_t inCountryID);
    // Visible stations of the genre in every country, by ord.
    static ENTList<ENTRadio> allRadiosForGenre(std::int64_t genreId);
    // Visible stations of the city, each once, by ord.
    static ENTList<ENTRadio> allRadiosFromCity(std::int64_t cityId);
    // Visible stations with a city in the state, each once, by ord.
    static ENTList<ENTRadio> allRadiosFromState(std::int64_t stateId);
    // The first `limit` rows of allRadiosFromState(), asynchronously (hidden
    // ones left out after the limit); nothing without a block.
    static void radiosFromState(std::int64_t stateId, std::int64_t limit, RadiosBlock completedBlock);
    // Visible stations of the country whose code is `countryCode` in any
    // case, by ord; none for no code (no statement).
    static ENTList<ENTRadio> allRadiosForCountryCode(const std::optional<std::string>& countryCode);
    // The same, asynchronously, with the code bound as given (not
    // lower-cased); nothing without a block, the empty list for no code.
    static void allRadiosforCountryCode(const std::optional<std::string>& countryCode,
                                        RadiosBlock completedBlock);
    // The identifiers of the visible stations that allRadiosForCountryCode(),
    // allRadiosForGenre(genre, country), allRadiosFromCity() and
    // allRadiosFromState() answer, in the same order, read without the
    // stations: lists read those a page at a time (radiosWithIds).
    static std::vector<std::int64_t> radioIdsForCountryCode(const std::optional<std::string>& countryCode);
    static std::vector<std::int64_t> radioIdsForGenre(std::int64_t genreId, std::int64_t inCountryID);
    static std::vector<std::int64_t> radioIdsFromCity(std::int64_t cityId);
    static std::vector<std::int64_t> radioIdsFromState(std::int64_t stateId);
    // The stations of `radioIds` in their order, hidden ones too; none in the
    // place of an identifier that no station has.
    static ENTList<ENTRadio> radiosWithIds(const std::vector<std::int64_t>& radioIds);
    // Visible stations whose name is LIKE the pattern (bound unchanged), by
    // ord; none for no pattern.
    static ENTList<ENTRadio> allRadiosWithName(const std::optional<std::string>& pattern);
    // At most 100 visible stations, nearest city first (ord breaking ties),
    // each once at its nearest city's place; places without coordinates come
    // last. On a device whose region is China ("cn") only stations of
    // chinaCountry() are kept. Fewer than 100 can come.
    static ENTList<ENTRadio> allNearRadios(double latitude, double longitude);
    // The first `limit` of those.
    static ENTList<ENTRadio> allNearRadios(double latitude, double longitude, std::int64_t limit);
    // "City - 101.3": the station's city nearest to the location manager's
    // position once that is ready, else the first city the table yields
    // (city 0 never counts), with " - " and the frequency when it has one
    // there. None for no id and for a station without city.
    static std::optional<std::string> cityAndFrequencyById(const std::optional<std::int64_t>& radioId);
    // Up to `limit` visible stations of the station's country that share a
    // genre with it, itself excluded, by ord, asynchronously. Nothing without
    // a block; the empty list (no statement) without id or limit.
    static void topCountryRadiosFromSameGenre(const std::optional<std::int64_t>& radioId,
                                              const std::optional<std::int64_t>& limit,
                                              RadiosBlock completedBlock);
    // The country's first `limit` stations by ord, hidden ones left out after
    // the limit (so fewer can come), asynchronously. Nothing without a block;
    // the empty list (no statement) without id or limit.
    static void topRadiosByCountryId(const std::optional<std::int64_t>& countryId,
                                     const std::optional<std::int64_t>& limit, RadiosBlock completedBlock);
    // The visible stations among the identifiers ("3,1,2": decimal integers
    // separated by commas, blanks around each allowed), in table order,
    // asynchronously. Nothing without a block; any other text (or none) gives
    // the empty list and runs no statement.
    static void radiosFromIdSet(const std::optional<std::string>& idSet, RadiosBlock completedBlock);

    // ---- States -------------------------------------------------------------

    // The country's states by name.
    static ENTList<ENTState> allStatesByCountry(std::int64_t countryId);
    // The state of the city nearest to the position (cities without
    // coordinates last), asynchronously; the block is called only when there
    // is one. Nothing without a coordinate or block. (`and_` is the
    // longitude.)
    static void stateNearTo(const std::optional<double>& latitude, const std::optional<double>& and_,
                            StateBlock completedBlock);
    // The state, asynchronously, only when it exists; nothing without id or
    // block.
    static void stateById(const std::optional<std::int64_t>& stateId, StateBlock completedBlock);
    // The state or none; none without id (no statement).
    static std::shared_ptr<ENTState> stateById(const std::optional<std::int64_t>& stateId);

    // ---- Countries ----------------------------------------------------------

    // The countries shown in lists that have a station, by name.
    static ENTList<ENTCountry> allCountries();
    // The same, on-complete.
    static void allCountriesOnComplete(const CountriesBlock& block);
    // The same, asynchronously; nothing without a block.
    static void allContries(CountriesBlock completedBlock);
    // Every country shown in lists, by name.
    static ENTList<ENTCountry> allEnableCountries();
    static std::shared_ptr<ENTCountry> countryOfRadio(std::int64_t radioId);
    // The country of the code in any case; no code is looked up as "".
    static std::shared_ptr<ENTCountry> countryWithCountryCode(const std::optional<std::string>& countryCode);
    // countryWithCountryCode("cn").
    static std::shared_ptr<ENTCountry> chinaCountry();
    // Whether the country has a city.
    static bool countryHasCities(std::int64_t countryId);

    // ---- Radio lists --------------------------------------------------------

    // The radio lists by rank.
    static std::vector<std::shared_ptr<ENTRadioList>> allRadioLists();
    static std::shared_ptr<ENTRadioList> radioListById(std::int64_t listId);

    // ---- Genres -------------------------------------------------------------

    // The genres with a visible station in the country, by name; none without
    // id (no statement).
    static ENTList<ENTGenre> allGenresForCountryId(const std::optional<std::int64_t>& countryId);
    // The genres with a visible station in the country of the code (any case;
    // "us" without one), by name.
    static ENTList<ENTGenre> allGenresForCountryCode(const std::optional<std::string>& countryCode);
    // Every genre that has a station (hidden or not), by name, on-complete.
    static void allGenresOnComplete(const GenresBlock& block);

    // ---- Cities and frequencies ---------------------------------------------

    // The country's cities with a visible station, by name, on-complete (the
    // argument is the country's identifier).
    static void allCitiesForCountryCode(std::int64_t countryId, const CitiesBlock& onComplete);
    static std::shared_ptr<ENTCity> cityById(std::int64_t cityId);
    // The state's cities by name.
    static ENTList<ENTCity> allCitiesByState(std::int64_t stateId);
    // The station's frequency and city rows, on-complete.
    static void allFrequencesOfRadio(std::int64_t radioId, const FrequenciesBlock& onComplete);

    // ---- Streams ------------------------------------------------------------

    // The station's streams by rank, addresses unscrambled.
    static ENTList<ENTStream> allStreamsOfRadio(std::int64_t radioId);

    // ---- User-selected entities ---------------------------------------------
    // Entries (id, type, subtype) of user_selected_entities: type 0 station,
    // 1 chart song, 2 podcast, 3 application music, 4 station added by the
    // user, 5 news, 6 radio list; subtype 0 favourite, 1 recent, 2
    // application music switched off. The database stamps each entry when it
    // is written; writing it again renews the stamp. Lists come newest first,
    // the later write first within one second. Every operation here is
    // synchronous; writes without an outcome leave the tables as they were
    // when their statement fails.

    // Whether a remove also deletes the item's detail row (podcasts, tops).
    enum class DetailRow { Keep, Delete };

    static constexpr std::int64_t kTypeRadio = 0;
    static constexpr std::int64_t kTypeTop = 1;
    static constexpr std::int64_t kTypePodcast = 2;
    static constexpr std::int64_t kTypeApplicationMusic = 3;
    static constexpr std::int64_t kTypeUserAddedRadio = 4;
    static constexpr std::int64_t kTypeNews = 5;
    static constexpr std::int64_t kTypeRadioList = 6;
    static constexpr std::int64_t kTypeOther = 100;
    static constexpr std::int64_t kSubTypeFavorite = 0;
    static constexpr std::int64_t kSubTypeRecent = 1;
    static constexpr std::int64_t kSubTypeNoListen = 2;

    static void addFavoriteRadio(std::int64_t radioId);
    static void addRecentRadio(std::int64_t radioId);
    static void removeFavoriteRadio(std::int64_t radioId);
    static void removeRecentRadio(std::int64_t radioId);
    // The podcast row, then the entry; nothing for a podcast without id.
    static void addFavoritePodcast(const std::shared_ptr<ENTPodcast>& podcast);
    static void addRecentPodcast(const std::shared_ptr<ENTPodcast>& podcast);
    // The episode's podcast, as above: an episode is kept as its podcast.
    static void addFavoritePodcastEpisodio(const std::shared_ptr<ENTPodcastEpisode>& episode);
    static void addRecentPodcastEpisodio(const std::shared_ptr<ENTPodcastEpisode>& episode);
    // With DetailRow::Delete the podcast row goes first, which also takes the
    // podcast out of the other list (favourites or recents).
    static void removeFavoritePodcast(std::int64_t podcastId, DetailRow deletePodcast);
    static void removeRecentPodcast(std::int64_t podcastId, DetailRow deletePodcast);
    // The tops row with its country code (addMusic), then the entry.
    static void addFavoriteMusic(const std::shared_ptr<ENTMusic>& music);
    // The tops row without country code (addTop), then the entry.
    static void addRecentTop(const std::shared_ptr<ENTTop>& top);
    // The entry, then with DetailRow::Delete the tops row.
    static void removeFavoriteMusic(std::int64_t topId, DetailRow deleteTop);

    // Favourite / recent stations, newest first; a station the catalogue
    // hides stays listed.
    static ENTList<ENTRadio> allFavoriteRadios();
    static ENTList<ENTRadio> allRecentRadios();
    static ENTList<ENTPodcast> allFavoritePodcast();
    static ENTList<ENTPodcast> allRecentsPodcasts();
    static ENTList<ENTMusic> allFavoriteMusics();
    static ENTList<ENTMusic> allFavoriteTops();
    static ENTList<ENTMusic> allRecentTops();
    static ENTList<ENTMusic> allRecentMusics();
    // Favourite / recent podcasts and stations in one list, newest first.
    static ENTList<ENTStreamableObject> allFavorites();
    static ENTList<ENTStreamableObject> allRecents();
    // The raw entries of subtype 0 / 1 / 2, newest first.
    static ENTList<ENTEntity> allFavoriteUserSelectedEntities();
    static ENTList<ENTEntity> allRecentUserSelectedEntities();
    static ENTList<ENTEntity> allNoListenUserSelectedEntities();
    // The stations of the favourite news entries, newest first.
    static ENTList<ENTRadio> allFavoriteNews();
    // The favourite radio lists, newest first.
    static std::vector<std::shared_ptr<ENTRadioList>> allFavoriteRadioLists();

    // When the station, chart song or podcast became a favourite, in seconds
    // since 1970; the current time for any other item, an item without id, or
    // one that is not a favourite.
    static double timestampFromFavorite(const std::shared_ptr<ENTStreamableObject>& object);

    // Building blocks. Nothing without an id.
    static void addUserSelectedEntity(const std::optional<std::int64_t>& entityId, std::int64_t entityType,
                                      std::int64_t entitySubType);
    static void removeUserSelectedEntity(const std::optional<std::int64_t>& entityId, std::int64_t entityType,
                                         std::int64_t entitySubType);
    // Writes entry (id, 0, 0) whatever the type and subtype.
    static void addEntity(const std::optional<std::int64_t>& entityId, std::int64_t entityType,
                          std::int64_t entitySubType);
    static void addSelectedPodcast(const std::shared_ptr<ENTPodcast>& podcast, std::int64_t withSubType);
    static void addSelectedPodcastEpisode(const std::shared_ptr<ENTPodcastEpisode>& episode,
                                          std::int64_t withSubType);
    static void removeUserSelectedPodcast(std::int64_t podcastId, std::int64_t withSubType,
                                          DetailRow withDelete);
    // addTop, then entry (id, 1, subtype).
    static void addSelectedTop(const std::shared_ptr<ENTTop>& top, std::int64_t withSubType);
    // Entry (id, 1, subtype).
    static void removeSelectedTop(std::int64_t topId, std::int64_t withSubType);
    // The entries' items newest first: the second list after the first,
    // sorted by the entry comparison (stable).
    static ENTList<ENTUserSelectedEntity> mergeAndSortArray(const ENTList<ENTUserSelectedEntity>& first,
                                                            const ENTList<ENTUserSelectedEntity>& withArray);
    // 0 station, 1 chart song (kept ones too), 2 podcast, 100 anything else
    // (a podcast episode too).
    static std::int64_t getTypeFrom(const ENTStreamableObject* object);

    // Entries of the operations that nothing in the system calls.
    static void addFavoriteTop(const std::shared_ptr<ENTTop>& top);
    static void addRecentMusic(const std::shared_ptr<ENTMusic>& music);
    static void removeFavoriteTop(std::int64_t topId);
    static void removeRecentTop(std::int64_t topId);
    static void removeRecentMusic(std::int64_t topId, DetailRow deleteTop);
    static void addFavoriteRadioList(std::int64_t listId);
    static void removeFavoriteRadioList(std::int64_t listId);
    static void addFavoriteUserAddedRadio(std::int64_t radioId);
    static void addRecentUserAddedRadio(std::int64_t radioId);
    static void removeFavoriteUserAddedRadio(std::int64_t radioId);
    static void removeRecentUserAddedRadio(std::int64_t radioId);
    static void addFavoriteApplicationMusic(std::int64_t musicId);
    static void addRecentApplicationMusic(std::int64_t musicId);
    static void removeFavoriteApplicationMusic(std::int64_t musicId);
    static void removeRecentApplicationMusic(std::int64_t musicId);
    static void removeFavoriteMusic(std::int64_t musicId);
    static void disableAppMusic(std::int64_t musicId);
    static void enableAppMusic(std::int64_t musicId);
    static void addNews(std::int64_t newsId);
    static void removeNews(std::int64_t newsId);

    // ---- Podcasts -----------------------------------------------------------

    // Writes the whole row (an absent text as the empty text).
    static void addPodcastWithIdentifier(std::int64_t podcastId, const std::optional<std::string>& name,
                                         const std::optional<std::string>& artist,
                                         const std::optional<std::string>& images_url,
                                         const std::optional<std::string>& country_code,
                                         const std::optional<std::string>& description);
    static void removePodcast(std::int64_t podcastId);

    // ---- Tops and musics ----------------------------------------------------

    // Writes the whole tops row: id (0 when absent), title, artist, preview,
    // store link, large image else image, absent texts as "", country code
    // left at its default. Whether it was written.
    static bool addTop(const std::shared_ptr<ENTTop>& top);
    // As addTop with the country code ("us" when absent); false without id.
    static bool addMusic(const std::shared_ptr<ENTMusic>& music);
    // False without id (no statement).
    static bool removeMusic(const std::optional<std::int64_t>& topId);
    static void removeTop(std::int64_t topId);
    static ENTList<ENTTop> allTops();
    static ENTList<ENTMusic> allMusics();
    static void removeAllTops();

    // ---- Operations ---------------------------------------------------------

    // Writes the operation (its element as pretty-printed JSON), replacing a
    // pending one for the same item; nothing without an element.
    static void addOperation(const std::shared_ptr<ENTOperation>& operation);
    static ENTList<ENTOperation> allOperation();
    static void removeAllOperation();

    // ---- App events (listening statistics) ----------------------------------
    // Dates are written as date texts (ZKXDateFormatter), an absent one as "".
    // An upload reads the events together with the largest rowid read
    // (`lastRowID`, 0 when none) and, once the service accepted them, removes
    // the rows up to it: rows written meanwhile stay for the next upload. The
    // removes answer whether their statement succeeded.

    // A start row (startup 0) when a start text is given and an end row
    // (startup 1) when an end text is given, "" counting as given; no session
    // id is written as "".
    static void addAppEventsWithSessionId(const std::optional<std::string>& sessionId,
                                          const std::optional<std::string>& startDateString,
                                          const std::optional<std::string>& endDateString);
    // Without error: domain "", code -1, description "".
    static void addAppPlaybackEventForRadioID(std::int64_t radioId, const std::optional<ZKXDate>& startDate,
                                              const std::optional<ZKXDate>& playDate,
                                              const std::optional<ZKXDate>& endDate, bool success,
                                              std::int64_t streamID,
                                              const std::optional<std::string>& streamURL, bool metadata,
                                              const std::optional<platform::Error>& error);
    // Nothing for no event.
    static void addAppSongEventWithAppSongEvent(const std::shared_ptr<ENTAppSongEvent>& event);
    // The connecting date as start_date, the start as play_date; an absent
    // episode as -1. Nothing for no event.
    static void addAppPodcastEventWithAppSongEvent(const std::shared_ptr<ENTAppPodcastEvent>& event);

    static ENTList<ENTAppUsageEvent> allAppUsageEvents();
    static ENTList<ENTAppUsageEvent> allAppUsageEvents(std::int64_t& lastRowID);
    static ENTList<ENTAppPlaybackEvent> allAppPlaybackEvents();
    static ENTList<ENTAppPlaybackEvent> allAppPlaybackEvents(std::int64_t& lastRowID);
    static ENTList<ENTAppSongEvent> allAppSongEvents();
    static ENTList<ENTAppSongEvent> allAppSongEvents(std::int64_t& lastRowID);
    static ENTList<ENTAppPodcastEvent> allAppPodcastEvents();
    static ENTList<ENTAppPodcastEvent> allAppPodcastEvents(std::int64_t& lastRowID);

    // Every row.
    static bool removeAllAppUsageEvents();
    static bool removeAllAppPlaybackEvents();
    static bool removeAllAppSongEvents();
    static bool removeAllAppPodcastEvents();
    // The rows up to `lastRowID`.
    static bool removeAllAppUsageEvents(std::int64_t lastRowID);
    static bool removeAllAppPlaybackEvents(std::int64_t lastRowID);
    static bool removeAllAppSongEvents(std::int64_t lastRowID);
    static bool removeAllAppPodcastEvents(std::int64_t lastRowID);

    // ---- Last open URL (the stream that last played well) -------------------

    static std::shared_ptr<ENTLastOpenURL> lastOpenURL(std::uint64_t radioId);
    // No address is written as "". Whether it was written.
    static bool addLastOpenURLWithRadio(std::uint64_t radioId, std::uint64_t stream,
                                        const std::optional<std::string>& streamUrl);
    static bool removeLastOpenURLForRadio(std::uint64_t radioId);

    // ---- Records ------------------------------------------------------------

    // Nothing without a file name; an absent date as "", music id 0 when
    // absent (a station's recording).
    static void addRecordWithName(const std::optional<std::string>& name,
                                  const std::optional<std::string>& withFileName,
                                  const std::optional<std::string>& withImage,
                                  const std::optional<ZKXDate>& withDate,
                                  const std::optional<std::int64_t>& musicID);
    static void removeRecordWithFileName(const std::optional<std::string>& fileName);
    // Recordings of stations (music id 0) / of chart songs.
    static ENTList<ENTRecord> allRecordsRadios();
    static ENTList<ENTRecord> allRecordsMusics();

    // ---- Settings table -----------------------------------------------------

    // The value, or none when the key has no row; none without key (no
    // statement).
    static std::optional<std::string> settingWithKey(const std::optional<std::string>& key);
    // The row's "value".
    static std::optional<std::string> getValue(const ZKXDatabaseRow& row);
    // False without key or value (no statement); else whether it was written.
    static bool setSettingWithKey(const std::optional<std::string>& key,
                                  const std::optional<std::string>& value);
    static std::optional<std::string> currentTimestamp();
    static bool setCurrentTimestamp(const std::optional<std::string>& timestamp);
    static std::optional<std::string> databaseCurrentLocale();
    static bool setDatabaseCurrentLocale(const std::optional<std::string>& locale);
    static std::optional<std::string> databaseVersion();

    // Catalogue update from the web service (ZKXCatalogueDownload.h): on each
    // activation, on the main thread, asks for the catalogue's changes when
    // the throttles allow, and then for the device's region codes.
    static void doNWRequestIfNeeded();
    // GET "geolocation" with the application code name; the answer's
    // "geolocation_codes" (the empty list when it has none), "latitude" and
    // "longitude" (kept when it has none) are stored in the user defaults.
    // Failures are ignored. Any thread; the answer is handled on the main queue.
    static void requestGeolocationCode();
    // GET "adsettings" with `serverAppCodename`; `onComplete` gets the whole
    // answer on the main queue when its "error_code" is 0, and is not called
    // otherwise. Any thread.
    static void adSettingsForServerAppCodename(const std::string& serverAppCodename,
                                               std::function<void(const nlohmann::json& answer)> onComplete);

    // The geolocation service's answer in the standard user defaults:
    // kGeolocationCodesKey, "kLatitudeFromGeolocationService",
    // "kLongitudeFromGeolocationService". Any thread.
    static constexpr const char* kGeolocationCodesKey = "kGeolocationCodes";
    static std::optional<nlohmann::json> getGeolocationCodes();  // none unless a list is stored
    static void setGeolocationCodes(const nlohmann::json& codes);
    static std::optional<nlohmann::json> getLatitudeFromGeolocationService();
    static void setLatitudeFromGeolocationService(const nlohmann::json& latitude);
    static std::optional<nlohmann::json> getLongitudeFromGeolocationService();
    static void setLongitudeFromGeolocationService(const nlohmann::json& longitude);
    // Stores the value under the key in the standard user defaults and writes
    // them at once; a null value removes the key. A value the store cannot
    // hold is not stored (a console line says so).
    static void setUserDefaultWithObject(const nlohmann::json& object, const std::string& forKey);

private:
    // Stations from rows, with the label lookup installed.
    static ENTList<ENTRadio> radiosFromRows(const ZKXDatabaseRows& rows);
    static std::shared_ptr<ENTRadio> radioFromRow(const ZKXDatabaseRow* row);
};
