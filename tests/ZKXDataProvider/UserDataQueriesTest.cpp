/*
 * Runs the provider's functions for user data against a database file: favourites, recents,
 * recordings, pending operations, last streams, statistics and settings. Each case creates its own
 * QueryHome first and then calls the static ZKXDataProvider functions, writing with one group and
 * reading back with another. Where the provider offers no way to arrange or inspect something, SQL
 * is run directly on the home's working file, for example to set timestamps or to drop a table.
 * Since the provider is static, the home is what separates one case from the next and must exist
 * before the first call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/Utils.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/QueryTestSupport.h"

namespace {

using zkxtest::idsOf;
using zkxtest::QueryHome;
using Ids = std::vector<std::int64_t>;
using DetailRow = ZKXDataProvider::DetailRow;

// The texts are built from the title and differ from each other, so two swapped columns would show
// up when the podcast is read back.
std::shared_ptr<ENTPodcast> podcast(std::int64_t id, const std::string& title) {
    auto p = std::make_shared<ENTPodcast>();
    p->setObjectID(id);
    p->setTitle(title);
    p->setSubTitle("Artist " + title);
    p->setImageURL("https://img.example/" + title + ".png");
    p->setCountry_code("es");
    p->setPodcastDescription("About " + title);
    return p;
}

// The small and the large image have different addresses, so a case can see which of them was
// stored. The country is optional because a missing one is a case of its own.
std::shared_ptr<ENTMusic> music(std::int64_t id, std::optional<std::string> country) {
    auto m = std::make_shared<ENTMusic>();
    m->setObjectID(id);
    m->setTitle("Song " + std::to_string(id));
    m->setSubTitle("Singer");
    m->setStreamURL("https://preview.example/" + std::to_string(id) + ".m4a");
    m->setItunesUrl("https://store.example/" + std::to_string(id));
    m->setImageURL("https://img.example/small.png");
    m->setImageLargeURL("https://img.example/large.png");
    m->setCountryCode(std::move(country));
    return m;
}

// Sets every entry's timestamp (seconds since 1970) directly in the file.
void stamp(const QueryHome& home, std::int64_t id, std::int64_t type, std::int64_t subtype,
           std::int64_t when) {
    // The values are bound by position, so the new timestamp comes first and the three keys follow
    // in the order of the WHERE clause. Only an entry that matches all three keys changes; if none
    // does, the statement succeeds without effect.
    zkxtest::execute(
        home.workingFile(),
        "UPDATE user_selected_entities SET timestamp = ? WHERE id = ? AND type = ? AND subtype = ?",
        {when, id, type, subtype});
}

// Lists are ordered by timestamp, newest first. Entries written within the same second have equal
// timestamps, so the order of writing must break the tie. The recent station 4 is added between
// them to show that recents do not leak into the favourites.
TEST(UserDataQueries, FavouriteStationsNewestFirst) {
    QueryHome home;
    ZKXDataProvider::addFavoriteRadio(1);
    ZKXDataProvider::addFavoriteRadio(2);
    ZKXDataProvider::addFavoriteRadio(31);  // hidden by the catalogue: still a favourite
    ZKXDataProvider::addRecentRadio(4);
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteRadios()), (Ids{31, 2, 1}));  // same second: later first
    ZKXDataProvider::addFavoriteRadio(1);                                     // renewed: moves to the top
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteRadios()), (Ids{1, 31, 2}));
    EXPECT_EQ(idsOf(ZKXDataProvider::allRecentRadios()), (Ids{4}));
    EXPECT_EQ(ZKXDataProvider::allFavoriteUserSelectedEntities().size(), 3u);

    // Older timestamps sort after newer ones whatever the write order.
    stamp(home, 1, 0, 0, 1000);
    stamp(home, 31, 0, 0, 3000);
    stamp(home, 2, 0, 0, 2000);
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteRadios()), (Ids{31, 2, 1}));
    auto favorites = ZKXDataProvider::allFavoriteRadios();
    EXPECT_FALSE(favorites.front()->hidden());
    // Only an identifier was passed when the favourite was added, so the title must have been
    // looked up elsewhere.
    EXPECT_EQ(favorites.back()->title(), "BBC World Service");

    ZKXDataProvider::removeFavoriteRadio(31);
    ZKXDataProvider::removeRecentRadio(4);
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteRadios()), (Ids{2, 1}));
    EXPECT_TRUE(ZKXDataProvider::allRecentRadios().empty());
}

// Covers how podcasts are stored as favourites and recents, and what happens to their details row
// when an entry is removed.
TEST(UserDataQueries, PodcastsAndEpisodes) {
    QueryHome home;
    auto show = podcast(700, "Show");
    // The episode's own identifier, 9001, must not appear in any list; its parent, 800, is what
    // gets stored.
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(9001);
    episode->setParentPodcast(podcast(800, "Parent"));

    ZKXDataProvider::addFavoritePodcast(show);
    ZKXDataProvider::addFavoritePodcastEpisodio(episode);  // kept as its podcast
    ZKXDataProvider::addRecentPodcast(show);
    ZKXDataProvider::addFavoritePodcast(std::make_shared<ENTPodcast>());  // no id: nothing
    ZKXDataProvider::addFavoritePodcast(nullptr);

    auto favorites = ZKXDataProvider::allFavoritePodcast();
    EXPECT_EQ(idsOf(favorites), (Ids{800, 700}));
    EXPECT_EQ(favorites[1]->title(), "Show");
    EXPECT_EQ(favorites[1]->subTitle(), "Artist Show");
    EXPECT_EQ(favorites[1]->country_code(), "es");
    EXPECT_EQ(idsOf(ZKXDataProvider::allRecentsPodcasts()), (Ids{700}));
    // The description is read with SQL, directly from the podcasts table, to prove that it was
    // written to the row.
    EXPECT_EQ(zkxtest::query(home.workingFile(), "SELECT description FROM podcasts WHERE id = 700")
                  .at(0)
                  .at("description"),
              ZKXDatabaseValue(std::string("About Show")));

    // Removing the favourite with its row also takes it out of the recents.
    ZKXDataProvider::removeFavoritePodcast(700, DetailRow::Delete);
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoritePodcast()), (Ids{800}));
    EXPECT_TRUE(ZKXDataProvider::allRecentsPodcasts().empty());
    // Without the row flag the row stays.
    ZKXDataProvider::addRecentPodcast(show);
    // The podcast is added again first because the removal above took its row away; only then can
    // Keep show that the row outlives the entry.
    ZKXDataProvider::removeRecentPodcast(700, DetailRow::Keep);
    EXPECT_EQ(zkxtest::query(home.workingFile(), "SELECT id FROM podcasts WHERE id = 700").size(), 1u);
}

// Stations and podcasts come back in one list, sorted together by time and not grouped by kind.
TEST(UserDataQueries, FavouritesAndRecentsMergeStationsAndPodcasts) {
    QueryHome home;
    ZKXDataProvider::addFavoriteRadio(4);
    ZKXDataProvider::addFavoritePodcast(podcast(700, "Show"));
    ZKXDataProvider::addFavoriteRadio(5);
    ZKXDataProvider::addRecentRadio(1);
    // The class name is put before the identifier because a station and a podcast may carry the
    // same number. The identifier is dereferenced unchecked, so each item has to have one.
    auto ids = [](const ENTList<ENTStreamableObject>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item->className() + std::to_string(*item->objectID()));
        return out;
    };
    // All in one second: the order of writing, latest first.
    EXPECT_EQ(ids(ZKXDataProvider::allFavorites()),
              (std::vector<std::string>{"ENTRadio5", "ENTPodcast700", "ENTRadio4"}));
    // Station 5 led the list as the latest write. A timestamp of 100 makes it the oldest by far,
    // so it drops to the end while the other two keep their order.
    stamp(home, 5, 0, 0, 100);
    EXPECT_EQ(ids(ZKXDataProvider::allFavorites()),
              (std::vector<std::string>{"ENTPodcast700", "ENTRadio4", "ENTRadio5"}));
    EXPECT_EQ(ids(ZKXDataProvider::allRecents()), (std::vector<std::string>{"ENTRadio1"}));

    // Favourite timestamps: the stored one, else the current time.
    auto clock = std::make_shared<platform::VirtualClock>();
    // With the virtual clock in place the current time stands still, so the fallback value can be
    // compared exactly and not within a tolerance.
    platform::ScopedClock useClock(clock);
    const double now = std::chrono::duration<double>(clock->wallNow().time_since_epoch()).count();
    auto station = ZKXDataProvider::radioWithID(5);
    auto notFavourite = ZKXDataProvider::radioWithID(6);
    auto withoutId = std::make_shared<ENTRadio>();
    auto episode = std::make_shared<ENTPodcastEpisode>();
    // The episode gets the identifier of the favourite podcast 700 on purpose: episodes are not
    // looked up by it, so the current time is returned and not the podcast's timestamp.
    episode->setObjectID(700);
    EXPECT_EQ(ZKXDataProvider::timestampFromFavorite(station), 100.0);
    EXPECT_EQ(ZKXDataProvider::timestampFromFavorite(notFavourite), now);
    EXPECT_EQ(ZKXDataProvider::timestampFromFavorite(withoutId), now);
    EXPECT_EQ(ZKXDataProvider::timestampFromFavorite(episode), now);
    EXPECT_EQ(ZKXDataProvider::timestampFromFavorite(nullptr), now);

    // These numbers are what the type column holds: the stations stamped above use type 0. Both
    // chart classes share 1, podcasts are 2, and an episode, which is not stored as a kind of its
    // own, gives 100.
    EXPECT_EQ(ZKXDataProvider::getTypeFrom(station.get()), 0);
    EXPECT_EQ(ZKXDataProvider::getTypeFrom(music(1, "us").get()), 1);
    EXPECT_EQ(ZKXDataProvider::getTypeFrom(std::make_shared<ENTTop>().get()), 1);
    EXPECT_EQ(ZKXDataProvider::getTypeFrom(podcast(1, "p").get()), 2);
    EXPECT_EQ(ZKXDataProvider::getTypeFrom(episode.get()), 100);
}

// Favourite and recent songs point to one shared details row per song, so writing or deleting it
// through one list is visible in the other.
TEST(UserDataQueries, ChartSongs) {
    QueryHome home;
    ZKXDataProvider::addFavoriteMusic(music(10, "fr"));
    ZKXDataProvider::addFavoriteMusic(music(11, std::nullopt));  // "us"
    auto favourites = ZKXDataProvider::allFavoriteMusics();
    ASSERT_EQ(idsOf(favourites), (Ids{11, 10}));
    EXPECT_EQ(favourites[1]->countryCode(), "fr");
    EXPECT_EQ(favourites[0]->countryCode(), "us");
    // The song was built with two images, but only the large one is stored, and it comes back as
    // the normal image.
    EXPECT_EQ(favourites[1]->imageURL(), "https://img.example/large.png");  // the large image is kept
    EXPECT_EQ(favourites[1]->itunesUrl(), "https://store.example/10");

    // A recent of the same song rewrites its row without a country code.
    ZKXDataProvider::addRecentTop(music(10, "fr"));
    // The country now reads as an empty text and not as absent, so a check for nullopt alone would
    // not notice that it is missing.
    EXPECT_EQ(ZKXDataProvider::allFavoriteMusics()[1]->countryCode(), "");
    EXPECT_EQ(idsOf(ZKXDataProvider::allRecentTops()), (Ids{10}));

    // A null song or a missing identifier is refused with false, and the later lists show that
    // nothing was stored for them.
    EXPECT_FALSE(ZKXDataProvider::addMusic(nullptr));
    EXPECT_FALSE(ZKXDataProvider::addTop(nullptr));
    auto noId = music(1, "us");
    noId->setObjectID(std::nullopt);
    EXPECT_FALSE(ZKXDataProvider::addMusic(noId));
    EXPECT_FALSE(ZKXDataProvider::removeMusic(std::nullopt));

    ZKXDataProvider::removeFavoriteMusic(10, DetailRow::Delete);  // also gone from the recents
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteMusics()), (Ids{11}));
    EXPECT_TRUE(ZKXDataProvider::allRecentTops().empty());
    // Song 11 was added through the music functions and appears among the tops: both names work on
    // the same rows, which is also why removing all tops empties the list of musics.
    EXPECT_EQ(idsOf(ZKXDataProvider::allTops()), (Ids{11}));
    ZKXDataProvider::removeAllTops();
    EXPECT_TRUE(ZKXDataProvider::allMusics().empty());
}

// Walks through add, read and remove for operations of several kinds in a single home; the entries
// do not disturb each other because each list reads only its own kind.
TEST(UserDataQueries, OperationsNothingElseCallsYet) {
    QueryHome home;
    ZKXDataProvider::addFavoriteTop(music(20, "de"));
    ZKXDataProvider::addFavoriteRadioList(2);
    ZKXDataProvider::addNews(4);
    ZKXDataProvider::disableAppMusic(77);
    // The second and third arguments have no influence on the result: station 5 is found among the
    // favourite stations below.
    ZKXDataProvider::addEntity(5, 3, 1);  // always a favourite station
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteTops()), (Ids{20}));
    // at() throws on an empty list, so a failed write ends the case here, where operator[] would
    // read outside the vector.
    EXPECT_EQ(ZKXDataProvider::allFavoriteRadioLists().at(0)->name, "Jazz and lounge");
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteNews()), (Ids{4}));
    EXPECT_EQ(ZKXDataProvider::allNoListenUserSelectedEntities().at(0)->objectID, 77);
    EXPECT_EQ(idsOf(ZKXDataProvider::allFavoriteRadios()), (Ids{5}));
    ZKXDataProvider::enableAppMusic(77);
    // No DetailRow is passed, and the song is still gone from the table afterwards, so deleting
    // the row is the default.
    ZKXDataProvider::removeFavoriteTop(20);
    EXPECT_TRUE(ZKXDataProvider::allNoListenUserSelectedEntities().empty());
    EXPECT_TRUE(ZKXDataProvider::allTops().empty());

    // Recordings.
    const auto when = std::chrono::system_clock::from_time_t(1717200000);
    // The last argument decides the kind: without a music identifier the recording is listed among
    // the radios, with one (12 below) among the musics. A recording without a file name is not
    // stored, as the single radio entry shows.
    ZKXDataProvider::addRecordWithName("FIP", "FIP - 2024-06-01 00-00-00.mp3", "https://img/4.png", when,
                                       std::nullopt);
    ZKXDataProvider::addRecordWithName("Song", "Song.mp3", std::nullopt, std::nullopt, 12);
    ZKXDataProvider::addRecordWithName("No file", std::nullopt, std::nullopt, when, std::nullopt);
    auto radios = ZKXDataProvider::allRecordsRadios();
    ASSERT_EQ(radios.size(), 1u);
    EXPECT_EQ(radios[0]->fileName(), "FIP - 2024-06-01 00-00-00.mp3");
    // The date comes back as text, so the expected value goes through the same formatter; a
    // literal would hold in one time zone only.
    EXPECT_EQ(radios[0]->recordDate(), ZKXDateFormatter::sharedInstance().stringFromDate(when));
    ASSERT_EQ(ZKXDataProvider::allRecordsMusics().size(), 1u);
    EXPECT_EQ(ZKXDataProvider::allRecordsMusics()[0]->musicID(), 12);
    // The file name alone identifies the recording to remove.
    ZKXDataProvider::removeRecordWithFileName("Song.mp3");
    EXPECT_TRUE(ZKXDataProvider::allRecordsMusics().empty());
}

TEST(UserDataQueries, PendingOperations) {
    QueryHome home;
    // The object type is fixed at 1 for all operations, so the cases below differ only in
    // identifier, operation type and element.
    auto operation = [](std::int64_t id, std::int64_t type, std::optional<nlohmann::json> element) {
        auto op = std::make_shared<ENTOperation>();
        op->objectID = id;
        op->operationType = type;
        op->objectType = 1;
        op->element = std::move(element);
        op->timestamp = 1700000000;
        return op;
    };
    // The name contains a non-ASCII letter to prove that the element survives being stored as text
    // and parsed again.
    ZKXDataProvider::addOperation(operation(4, 2, nlohmann::json{{"action", "add"}, {"name", "FIP ü"}}));
    ZKXDataProvider::addOperation(operation(5, 2, std::nullopt));  // no element: nothing
    ZKXDataProvider::addOperation(nullptr);
    auto all = ZKXDataProvider::allOperation();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->objectID, 4);
    EXPECT_EQ(all[0]->operationType, 2);
    EXPECT_EQ(all[0]->objectType, 1);
    EXPECT_EQ(all[0]->timestamp, 1700000000);
    EXPECT_EQ(all[0]->element, (nlohmann::json{{"action", "add"}, {"name", "FIP ü"}}));
    // A newer operation on the same item replaces it.
    ZKXDataProvider::addOperation(operation(4, 1, nlohmann::json{{"action", "remove"}}));
    all = ZKXDataProvider::allOperation();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->operationType, 1);
    ZKXDataProvider::removeAllOperation();
    EXPECT_TRUE(ZKXDataProvider::allOperation().empty());
}

// One stream is remembered per station: the second write for station 4 replaces 1004 with 1005. A
// station without an entry gives a null pointer, both before the first write and after the
// removal.
TEST(UserDataQueries, LastWorkingStreams) {
    QueryHome home;
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(4), nullptr);
    EXPECT_TRUE(ZKXDataProvider::addLastOpenURLWithRadio(4, 1004, "https://icecast.example/fip.mp3"));
    // A missing address does not prevent the write; it is stored as an empty text, as the read
    // below shows.
    EXPECT_TRUE(ZKXDataProvider::addLastOpenURLWithRadio(5, 1006, std::nullopt));
    auto last = ZKXDataProvider::lastOpenURL(4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->radioID, 4);
    EXPECT_EQ(last->streamID, 1004);
    EXPECT_EQ(last->streamUrl, "https://icecast.example/fip.mp3");
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(5)->streamUrl, "");
    EXPECT_TRUE(ZKXDataProvider::addLastOpenURLWithRadio(4, 1005, "https://icecast.example/fip.aac"));
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(4)->streamID, 1005);
    EXPECT_TRUE(ZKXDataProvider::removeLastOpenURLForRadio(4));
    EXPECT_EQ(ZKXDataProvider::lastOpenURL(4), nullptr);
}

TEST(UserDataQueries, WritingTestsStoreOneSession) {
    QueryHome home;
    // The call leaves two rows that share the session "123" and the date "123". With equal dates
    // their order is open, so the check only asks that one is a beginning and the other an end.
    ZKXDataProvider::performingWritingTests();
    auto usage = ZKXDataProvider::allAppUsageEvents();
    ASSERT_EQ(usage.size(), 2u);
    for (const auto& event : usage) {
        EXPECT_EQ(event->sessionId, "123");
        EXPECT_EQ(event->date, "123");
    }
    EXPECT_NE(usage[0]->startUp, usage[1]->startUp);
}

TEST(UserDataQueries, StatisticsRoundTrip) {
    QueryHome home;
    const auto when = std::chrono::system_clock::from_time_t(1717200000);
    // Dates are stored as text in the local zone, so the expected text comes from the same
    // formatter and the case holds in any zone.
    const std::string text = ZKXDateFormatter::sharedInstance().stringFromDate(when);

    // Each boundary that is given becomes a row of its own. This call writes two, because an empty
    // end is still a value, and the next one writes a single row, because its start is nullopt.
    // That makes the three rows expected below.
    ZKXDataProvider::addAppEventsWithSessionId("S1", text, "");  // an empty end counts as given
    ZKXDataProvider::addAppEventsWithSessionId(std::nullopt, std::nullopt, text);
    auto usage = ZKXDataProvider::allAppUsageEvents();
    ASSERT_EQ(usage.size(), 3u);
    // Ordered by date text: the empty one first.
    EXPECT_EQ(usage[0]->date, "");
    EXPECT_EQ(usage[0]->sessionId, "S1");
    // A true startUp marks the end of a session: this is the row for the empty end date, while the
    // row with the real start date has false.
    EXPECT_TRUE(usage[0]->startUp);
    // A missing session identifier is stored as an empty text, so the row is kept.
    EXPECT_EQ(usage[1]->sessionId, "");
    EXPECT_EQ(usage[2]->sessionId, "S1");
    EXPECT_FALSE(usage[2]->startUp);

    // The play date and the error are missing. They read back as an empty text and as code -1 with
    // an empty domain, not as absent values.
    ZKXDataProvider::addAppPlaybackEventForRadioID(4, when, std::nullopt, when, true, 1004,
                                                   "https://a.example/x", true, std::nullopt);
    ZKXDataProvider::addAppPlaybackEventForRadioID(
        5, when, when, when, false, 1006, std::nullopt, false,
        Utils::errorWithDomain("ExceptionDomainAVFormat", 7, "gone"));
    auto plays = ZKXDataProvider::allAppPlaybackEvents();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0]->radio, 4);
    EXPECT_EQ(plays[0]->stream, 1004);
    EXPECT_EQ(plays[0]->startDate, text);
    EXPECT_EQ(plays[0]->playDate, "");
    EXPECT_TRUE(plays[0]->success);
    EXPECT_TRUE(plays[0]->hasMetadata);
    EXPECT_EQ(plays[0]->errorCode, -1);
    EXPECT_EQ(plays[0]->errorDomain, "");
    EXPECT_EQ(plays[0]->streamURL, "https://a.example/x");
    EXPECT_EQ(plays[1]->errorDomain, "ExceptionDomainAVFormat");
    EXPECT_EQ(plays[1]->errorCode, 7);
    EXPECT_EQ(plays[1]->errorDescription, "gone");

    auto song = std::make_shared<ENTAppSongEvent>();
    song->radio = 4;
    song->song = 12;
    // The moment is a whole second, because the stored text has no fractions; a finer time would
    // not compare equal after the round trip. The end date is left unset and has to come back
    // unset.
    song->startDate = when;
    song->wasZapping = true;
    song->metadata = "Artist - Title";
    ZKXDataProvider::addAppSongEventWithAppSongEvent(song);
    ZKXDataProvider::addAppSongEventWithAppSongEvent(nullptr);
    auto songs = ZKXDataProvider::allAppSongEvents();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->song, 12);
    EXPECT_EQ(songs[0]->startDate, when);
    EXPECT_EQ(songs[0]->endDate, std::nullopt);
    EXPECT_TRUE(songs[0]->wasZapping);
    EXPECT_EQ(songs[0]->metadata, "Artist - Title");

    // No episode is set, and the stored row gives -1 for it, so readers have to treat -1 as "no
    // episode".
    auto listening = std::make_shared<ENTAppPodcastEvent>();
    listening->podcastId = 700;
    listening->connectingDate = when;
    listening->startDate = when + std::chrono::seconds(3);
    listening->timePlayed = 42;
    listening->success = true;
    ZKXDataProvider::addAppPodcastEventWithAppSongEvent(listening);
    auto podcasts = ZKXDataProvider::allAppPodcastEvents();
    ASSERT_EQ(podcasts.size(), 1u);
    EXPECT_EQ(podcasts[0]->podcastId, 700);
    EXPECT_EQ(podcasts[0]->episodePodcastId, -1);
    EXPECT_EQ(podcasts[0]->connectingDate, when);
    EXPECT_EQ(podcasts[0]->startDate, when + std::chrono::seconds(3));
    EXPECT_EQ(podcasts[0]->timePlayed, 42);
}

// An upload removes what it read; rows written after the read stay.
TEST(UserDataQueries, StatisticsRemovesKeepRowsWrittenAfterTheRead) {
    QueryHome home;
    // The four statistics tables offer the same operations under different names. Wrapping them in
    // functions lets one sequence of steps check them all, and a further table only needs another
    // entry.
    struct Table {
        const char* name;
        std::function<void()> write;
        // The reader returns the number of rows and reports through the reference how far it read;
        // that value is later handed to removeUpTo.
        std::function<std::size_t(std::int64_t&)> read;
        std::function<bool(std::int64_t)> removeUpTo;
        std::function<bool()> removeAll;
    };
    const Table tables[] = {
        {"usage", [] { ZKXDataProvider::addAppEventsWithSessionId("S", "d", std::nullopt); },
         [](std::int64_t& last) { return ZKXDataProvider::allAppUsageEvents(last).size(); },
         [](std::int64_t last) { return ZKXDataProvider::removeAllAppUsageEvents(last); },
         [] { return ZKXDataProvider::removeAllAppUsageEvents(); }},
        {"playback",
         [] {
             ZKXDataProvider::addAppPlaybackEventForRadioID(1, std::nullopt, std::nullopt, std::nullopt, true,
                                                            1, std::nullopt, false, std::nullopt);
         },
         [](std::int64_t& last) { return ZKXDataProvider::allAppPlaybackEvents(last).size(); },
         [](std::int64_t last) { return ZKXDataProvider::removeAllAppPlaybackEvents(last); },
         [] { return ZKXDataProvider::removeAllAppPlaybackEvents(); }},
        {"song",
         [] { ZKXDataProvider::addAppSongEventWithAppSongEvent(std::make_shared<ENTAppSongEvent>()); },
         [](std::int64_t& last) { return ZKXDataProvider::allAppSongEvents(last).size(); },
         [](std::int64_t last) { return ZKXDataProvider::removeAllAppSongEvents(last); },
         [] { return ZKXDataProvider::removeAllAppSongEvents(); }},
        {"podcast",
         [] { ZKXDataProvider::addAppPodcastEventWithAppSongEvent(std::make_shared<ENTAppPodcastEvent>()); },
         [](std::int64_t& last) { return ZKXDataProvider::allAppPodcastEvents(last).size(); },
         [](std::int64_t last) { return ZKXDataProvider::removeAllAppPodcastEvents(last); },
         [] { return ZKXDataProvider::removeAllAppPodcastEvents(); }},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.name);
        // Starting at -1 proves that the reader sets the value even when the table is empty, where
        // it must be 0.
        std::int64_t last = -1;
        EXPECT_EQ(table.read(last), 0u);
        EXPECT_EQ(last, 0);
        table.write();
        table.write();
        EXPECT_EQ(table.read(last), 2u);
        table.write();  // while the upload is on its way
        // The marker was taken when there were two rows, so exactly those two go and the third,
        // written afterwards, is still there for the next upload. Removing everything at this
        // point would lose it.
        EXPECT_TRUE(table.removeUpTo(last));
        std::int64_t after = 0;
        EXPECT_EQ(table.read(after), 1u);
        // Later rows get higher markers even after earlier ones were deleted, which is what lets a
        // marker separate read rows from new ones.
        EXPECT_GT(after, last);
        EXPECT_TRUE(table.removeAll());
        EXPECT_EQ(table.read(after), 0u);
    }
    // A failing statement is reported as such.
    zkxtest::execute(home.workingFile(), "DROP TABLE app_song_events");
    EXPECT_FALSE(ZKXDataProvider::removeAllAppSongEvents());
    EXPECT_FALSE(ZKXDataProvider::removeAllAppSongEvents(10));
}

// Settings are pairs of key and text, and a second write to a key replaces the first. A missing
// key or value is refused with false and leaves the stored text alone, which is why "k" still
// reads "two" after both refusals.
TEST(UserDataQueries, SettingsTable) {
    QueryHome home;
    EXPECT_EQ(ZKXDataProvider::databaseVersion(), "1");
    EXPECT_EQ(ZKXDataProvider::settingWithKey("setting_key.never_written"), std::nullopt);
    EXPECT_EQ(ZKXDataProvider::settingWithKey(std::nullopt), std::nullopt);
    EXPECT_TRUE(ZKXDataProvider::setSettingWithKey("k", "one"));
    EXPECT_TRUE(ZKXDataProvider::setSettingWithKey("k", "two"));
    EXPECT_EQ(ZKXDataProvider::settingWithKey("k"), "two");
    EXPECT_FALSE(ZKXDataProvider::setSettingWithKey(std::nullopt, "v"));
    EXPECT_FALSE(ZKXDataProvider::setSettingWithKey("k", std::nullopt));
    EXPECT_EQ(ZKXDataProvider::settingWithKey("k"), "two");
    // The timestamp and the locale are passed and returned as text; no number is parsed on the
    // way.
    EXPECT_TRUE(ZKXDataProvider::setCurrentTimestamp("1717300000"));
    EXPECT_EQ(ZKXDataProvider::currentTimestamp(), "1717300000");
    EXPECT_TRUE(ZKXDataProvider::setDatabaseCurrentLocale("fr_FR"));
    EXPECT_EQ(ZKXDataProvider::databaseCurrentLocale(), "fr_FR");
    // The helper takes the "value" column out of a single row, and a row without that column gives
    // nullopt, the same answer as for a key that was never written.
    EXPECT_EQ(ZKXDataProvider::getValue({{"value", std::string("x")}}), "x");
    EXPECT_EQ(ZKXDataProvider::getValue({}), std::nullopt);
}

}  // namespace
