/*
 * Checks the usage, playback, song and podcast events that are read from rows and turned into JSON
 * for an upload. Most cases build a row, create the event from it and compare the complete JSON,
 * which pins down the key names and which values are left out when absent. The podcast event also
 * gathers listening time through pairs of start and pause calls. Where dates are formatted or the
 * current time is read, the case first fixes the time zone or installs a virtual clock, so the
 * results do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"
#include "ZKXDataProvider/entities/ENTAppPodcastEvent.h"
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// A startup value of 0 marks the beginning of a session and 1 its end, as the BEGIN and END
// descriptions below confirm.
ZKXDatabaseRow usageRow(const char* session, const char* date, std::int64_t startup) {
    return {{"session_id", std::string(session)}, {"date", std::string(date)}, {"startup", startup}};
}

// Session A has one beginning and two ends; the later end, 10:45, wins over 10:30. B was never
// closed and C has no recorded beginning, so the other side is an empty text. The row without a
// session still becomes an event, which makes six, but it gives no upload item. The items follow
// the order in which the sessions first appear.
TEST(ENTAppUsageEvent, OneItemPerSessionWithEmptyTextsForBoundariesNotSeen) {
    auto events = ENTAppUsageEvent::createAppUsageEventsFromDB({
        usageRow("A", "2017-05-04T10:00:00+0100", 0),
        usageRow("B", "2017-05-04T11:00:00+0100", 0),
        usageRow("A", "2017-05-04T10:30:00+0100", 1),
        usageRow("C", "2017-05-04T12:00:00+0100", 1),
        usageRow("A", "2017-05-04T10:45:00+0100", 1),
        {{"session_id", ZKXDatabaseNull{}}, {"date", std::string("x")}, {"startup", std::int64_t{0}}},
    });
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(ENTAppUsageEvent::jsonDataFromAppUsageEvents(events), json::parse(R"([
                  {"start_date": "2017-05-04T10:00:00+0100", "end_date": "2017-05-04T10:45:00+0100"},
                  {"start_date": "2017-05-04T11:00:00+0100", "end_date": ""},
                  {"start_date": "", "end_date": "2017-05-04T12:00:00+0100"}
              ])"));
    // No events give an empty array, not a JSON null.
    EXPECT_EQ(ENTAppUsageEvent::jsonDataFromAppUsageEvents({}), json::array());
    EXPECT_EQ(events[1]->description(),
              "<ENTAppUsageEvent BEGIN session with ID B at 2017-05-04T11:00:00+0100>");
    EXPECT_EQ(events[2]->description(),
              "<ENTAppUsageEvent END session with ID A at 2017-05-04T10:30:00+0100>");
}

// The column names and the upload keys are shifted: start_date is sent as "connecting_date", and
// play_date as "start_date". Empty error texts are sent as they are, and the stream address is not
// part of the upload.
TEST(ENTAppPlaybackEvent, UploadItemOfASuccessfulAndAFailedTry) {
    ZKXDatabaseRow success{{"id", std::int64_t{1}},
                           {"radio", std::int64_t{42}},
                           {"start_date", std::string("2017-05-04T13:02:11+0100")},
                           {"play_date", std::string("2017-05-04T13:02:13+0100")},
                           {"end_date", std::string("2017-05-04T13:30:00+0100")},
                           {"success", std::int64_t{1}},
                           {"stream", std::int64_t{7}},
                           {"stream_url", std::string("http://s/live")},
                           {"metadata", std::int64_t{1}},
                           {"error_domain", std::string("")},
                           {"error_code", std::int64_t{-1}},
                           {"error_description", std::string("")}};
    auto event = ENTAppPlaybackEvent::createAppPlaybackEventFromDB(&success);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->jsonData(), json::parse(R"({
        "connecting_date": "2017-05-04T13:02:11+0100",
        "end_date": "2017-05-04T13:30:00+0100",
        "error_domain": "",
        "error_description": "",
        "start_date": "2017-05-04T13:02:13+0100",
        "has_metadata": true,
        "radio_id": 42,
        "stream_id": 7,
        "error_code": -1,
        "success": true
    })"));
    EXPECT_EQ(event->description(),
              "<ENTAppPlaybackEvent 'SUCCES' testing 'http://s/live' of radio 42 between "
              "'2017-05-04T13:02:11+0100' and '2017-05-04T13:30:00+0100', Error = (, -1, )>");

    // The three dates are absent or NULL, and their keys are then missing from the JSON
    // altogether. The metadata flag has no column here and is still sent, as false.
    ZKXDatabaseRow failure{
        {"radio", std::int64_t{42}},        {"stream", std::int64_t{8}},
        {"success", std::int64_t{0}},       {"error_domain", std::string("ExceptionDomainAVFormat")},
        {"error_code", std::int64_t{-110}}, {"error_description", std::string("Connection timed out")},
        {"end_date", ZKXDatabaseNull{}}};
    EXPECT_EQ(ENTAppPlaybackEvent::createAppPlaybackEventFromDB(&failure)->jsonData(), json::parse(R"({
        "error_domain": "ExceptionDomainAVFormat",
        "error_description": "Connection timed out",
        "has_metadata": false,
        "radio_id": 42,
        "stream_id": 8,
        "error_code": -110,
        "success": false
    })"));
    // An event that was never filled already reports -1, the same code that the successful row
    // above carries.
    EXPECT_EQ(ENTAppPlaybackEvent().jsonData()["error_code"], -1);
}

// Two plays with the same radio and stream match only once both have the same end date. While it
// is missing, an event does not even equal itself, so a play still in progress cannot be found by
// comparison.
TEST(ENTAppPlaybackEvent, EqualityNeedsAnEndDate) {
    ENTAppPlaybackEvent a, b;
    a.radio = b.radio = 42;
    a.stream = b.stream = 7;
    EXPECT_FALSE(a.isEqual(&b));  // both without end date
    EXPECT_FALSE(a.isEqual(&a));
    a.endDate = "2017-05-04T13:30:00+0100";
    EXPECT_FALSE(a.isEqual(&b));
    b.endDate = a.endDate;
    EXPECT_TRUE(a.isEqual(&b));
    b.stream = 8;
    EXPECT_FALSE(a.isEqual(&b));
    ENTAppSongEvent song;
    EXPECT_FALSE(a.isEqual(&song));
}

TEST(ENTAppSongEvent, ReadsDatesAndLeavesAbsentOnesOutOfTheUpload) {
    // The dates are held as points in time and formatted again in the local zone. London is on
    // summer time in May, which gives back the +0100 of the input; another zone would print a
    // different text for the same moment.
    zkxtest::ScopedTimeZone zone("Europe/London");
    ZKXDatabaseRow row{{"radio", std::int64_t{42}},
                       {"song", ZKXDatabaseNull{}},
                       {"metadata", std::string("Artist - Title")},
                       {"start_date", std::string("2017-05-04T13:02:11+0100")},
                       {"end_date", std::string("")},
                       {"was_zapping", std::int64_t{1}}};
    auto event = ENTAppSongEvent::createAppSongEventFromDB(&row);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->endDate, std::nullopt);
    EXPECT_EQ(event->jsonData(), json::parse(R"({
        "start_date": "2017-05-04T13:02:11+0100",
        "metadata": "Artist - Title",
        "song_id": 0,
        "radio_id": 42,
        "was_zapping": true
    })"));
    EXPECT_EQ(event->description(), "Artist - Title");

    // Only radio and metadata are set, while the other event also has a start date and the zapping
    // flag. They are equal all the same, so those fields do not take part.
    ENTAppSongEvent same;
    same.radio = 42;
    same.metadata = "Artist - Title";
    EXPECT_TRUE(event->isEqual(&same));
    same.radio = 43;
    EXPECT_FALSE(event->isEqual(&same));
    // Without metadata there is nothing to compare, and the event is unequal even to itself.
    ENTAppSongEvent untitled;
    EXPECT_FALSE(untitled.isEqual(&untitled));
}

TEST(ENTAppPodcastEvent, WithoutATimeTheStretchIsMeasuredByTheProcessClock) {
    auto clock = std::make_shared<platform::VirtualClock>();
    // The scoped clock has to stay alive for the whole case, because both calls below read the
    // current time from it. Advancing it replaces a real wait of 42 seconds.
    platform::ScopedClock useClock(clock);
    ENTAppPodcastEvent event;
    event.didStartPlaying();
    EXPECT_EQ(event.startDate, clock->wallNow());
    clock->advance(std::chrono::seconds(42));
    event.didPausePlaying();
    EXPECT_EQ(event.timePlayed, 42);
}

// Both ends of a stretch are cut to whole seconds before they are subtracted. From 1000.9 to
// 1010.3 this gives 1010 - 1000 = 10, although only 9.4 seconds passed. The second stretch, 2000
// to 2005.5, adds 5 and makes 15.
TEST(ENTAppPodcastEvent, ListeningStretchesAddUpWholeSeconds) {
    zkxtest::ScopedTimeZone zone("UTC");
    auto at = [](double seconds) { return ZKXDate(milliseconds(static_cast<std::int64_t>(seconds * 1000))); };
    ENTAppPodcastEvent event;
    event.podcastId = 300;
    event.episodePodcastId = 301;
    event.connectingDate = at(995);

    event.didStartPlaying(at(1000.9));
    EXPECT_EQ(event.startTimestamp, 1000);
    event.didStartPlaying(at(1005));  // a stretch is running: kept
    EXPECT_EQ(event.startTimestamp, 1000);
    event.didPausePlaying(at(1010.3));
    EXPECT_EQ(event.timePlayed, 10);
    // A start timestamp of 0 means that no stretch is running, which is how the next pause knows
    // it has nothing to add.
    EXPECT_EQ(event.startTimestamp, 0);
    event.didPausePlaying(at(1020));  // not playing: nothing added
    EXPECT_EQ(event.timePlayed, 10);

    event.didStartPlaying(at(2000));
    event.didPausePlaying(at(2005.5));
    EXPECT_EQ(event.timePlayed, 15);
    EXPECT_EQ(event.startDate, at(1000.9));  // the first start stays

    event.success = true;
    // Second 995 is 16 minutes and 35 seconds after the epoch, and 1000.9 prints as 16:40 because
    // the format has no fractions. The +0000 depends on the zone set above.
    EXPECT_EQ(event.jsonData(), json::parse(R"({
        "podcast_id": 300,
        "episode_id": 301,
        "connecting_date": "1970-01-01T00:16:35+0000",
        "start_date": "1970-01-01T00:16:40+0000",
        "time_played": 15,
        "success": true
    })"));
    // Identifiers and dates that were never set are left out, whereas the time played and the
    // success flag are sent with their defaults.
    EXPECT_EQ(ENTAppPodcastEvent().jsonData(), json::parse(R"({"time_played": 0, "success": false})"));
}

// As with playback events, the start_date column holds the moment of connecting and play_date the
// moment when sound began. The latter is empty here and so stays unset.
TEST(ENTAppPodcastEvent, ReadsItsRow) {
    ZKXDatabaseRow row{{"podcast", std::int64_t{300}},
                       {"episode", std::int64_t{301}},
                       {"start_date", std::string("2017-05-04T13:02:11+0100")},
                       {"play_date", std::string("")},
                       {"time_played", std::int64_t{95}},
                       {"success", std::int64_t{1}}};
    auto events = ENTAppPodcastEvent::createAppPodcastEventsFromDB({row});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->podcastId, 300);
    EXPECT_EQ(events[0]->episodePodcastId, 301);
    // 13:02:11 at +0100 is 12:02:11 UTC, which is second 1493899331. The offset is in the text
    // itself, so this case needs no fixed time zone.
    EXPECT_EQ(events[0]->connectingDate, ZKXDate(std::chrono::seconds(1493899331)));
    EXPECT_EQ(events[0]->startDate, std::nullopt);
    EXPECT_EQ(events[0]->timePlayed, 95);
    EXPECT_TRUE(events[0]->success);
}

}  // namespace
