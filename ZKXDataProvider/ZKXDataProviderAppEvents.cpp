/*
 * Stores four kinds of app events (usage, playback, songs, podcasts), each in its own table, reads
 * them back and deletes them. The add methods turn dates into text, flags into 0 or 1 and missing
 * values into fixed fillers, then insert without reporting the result. A reader called with
 * lastRowID hands back, through eventRows, the highest rowid it saw. Passing that number to the
 * matching remove overload deletes the rows up to it and leaves the events added since the read.
 * The remove overloads without a row id clear the whole table.
 */
#include <algorithm>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kAddUsageEvent =
    "INSERT INTO app_usage_events(session_id, date, startup) VALUES(?, ?, ?)";
// The placeholders are filled by position in addAppPlaybackEventForRadioID, so this column list
// and that argument list must change together.
constexpr const char* kAddPlaybackEvent =
    "INSERT INTO app_playback_events(radio, start_date, play_date, end_date, success, stream, stream_url, "
    "metadata, error_domain, error_code, error_description) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kAddSongEvent =
    "INSERT INTO app_song_events(radio, song, start_date, end_date, was_zapping, metadata) VALUES(?, ?, ?, "
    "?, "
    "?, ?)";
constexpr const char* kAddPodcastEvent =
    "insert into app_podcast_events(podcast,episode,start_date,play_date,time_played,success) "
    "values(?,?,?,?,?,?)";

// Each read also gives the rowid of every row (zkx_rowid), so that an
// upload removes only what it read.
constexpr const char* kUsageEvents =
    "SELECT id, session_id, date, startup, rowid AS zkx_rowid FROM app_usage_events order by date, "
    "session_id";
constexpr const char* kPlaybackEvents =
    "SELECT id, radio, start_date, play_date, end_date, success, stream, stream_url, metadata, error_domain, "
    "error_code, error_description, rowid AS zkx_rowid FROM app_playback_events";
constexpr const char* kSongEvents =
    "select radio, song,metadata, start_date, end_date, was_zapping, rowid AS zkx_rowid from app_song_events";
// The star does not bring an undeclared rowid with it, so the alias that eventRows looks for has
// to be selected by name.
constexpr const char* kPodcastEvents = "select *, rowid AS zkx_rowid from app_podcast_events";

// The four delete statements have no WHERE clause and no closing semicolon: removeAll runs them as
// they are, and removeUpTo appends its condition to the same text.
constexpr const char* kRemoveUsageEvents = "DELETE FROM app_usage_events";
constexpr const char* kRemovePlaybackEvents = "DELETE FROM app_playback_events";
constexpr const char* kRemoveSongEvents = "DELETE FROM app_song_events";
constexpr const char* kRemovePodcastEvents = "delete from app_podcast_events";
// The leading space matters, because the text is joined directly to a table name:
// "app_usage_events" must become "app_usage_events WHERE rowid <= ?".
constexpr const char* kUpToRowID = " WHERE rowid <= ?";

// A missing date is stored as empty text, not as NULL.
std::string dateText(const std::optional<ZKXDate>& date) {
    return date ? ZKXDateFormatter::sharedInstance().stringFromDate(*date) : std::string();
}

std::int64_t flag(bool value) {
    return value ? 1 : 0;
}

// Runs one of the event queries and sets lastRowID to the largest zkx_rowid among its rows, or to
// 0 when there are none. It takes the maximum instead of the last row because usage events are
// sorted by date: rowids read in the order 4, 9, 6 must give 9.
ZKXDatabaseRows eventRows(const char* sql, std::int64_t& lastRowID) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQuery(sql);
    // Starting from 0 drops whatever the caller had in the variable. SQLite numbers rows from 1 by
    // default, so a delete up to 0 after an empty read removes none of them.
    lastRowID = 0;
    for (const auto& row : rows)
        lastRowID = std::max(lastRowID, ZKXRowValue::integer(row, "zkx_rowid").value_or(0));
    return rows;
}

// Deletes the rows a reader has already returned. With lastRowID 9, an event inserted after the
// read as row 10 stays for the next one.
bool removeUpTo(const char* sql, std::int64_t lastRowID) {
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(std::string(sql) + kUpToRowID, {lastRowID});
}

bool removeAll(const char* sql) {
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(sql, {});
}

}  // namespace

// Each date that is present gives a row of its own under the same session, so one call writes
// zero, one or two rows.
void ZKXDataProvider::addAppEventsWithSessionId(const std::optional<std::string>& sessionId,
                                                const std::optional<std::string>& startDateString,
                                                const std::optional<std::string>& endDateString) {
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    const std::string session = sessionId.value_or("");
    if (startDateString) wrapper.executeUpdate(kAddUsageEvent, {session, *startDateString, std::int64_t{0}});
    if (endDateString) wrapper.executeUpdate(kAddUsageEvent, {session, *endDateString, std::int64_t{1}});
}

// Stores one playback attempt. The error columns are filled even without an error: empty domain,
// code -1 and empty description, so readers tell success from failure by the success column and
// not by NULLs.
void ZKXDataProvider::addAppPlaybackEventForRadioID(
    std::int64_t radioId, const std::optional<ZKXDate>& startDate, const std::optional<ZKXDate>& playDate,
    const std::optional<ZKXDate>& endDate, bool success, std::int64_t streamID,
    const std::optional<std::string>& streamURL, bool metadata, const std::optional<platform::Error>& error) {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddPlaybackEvent,
        {radioId, dateText(startDate), dateText(playDate), dateText(endDate), flag(success), streamID,
         streamURL.value_or(""), flag(metadata), error ? error->domain : std::string(),
         error ? static_cast<std::int64_t>(error->code) : std::int64_t{-1},
         error ? error->localizedDescription() : std::string()});
}

void ZKXDataProvider::addAppSongEventWithAppSongEvent(const std::shared_ptr<ENTAppSongEvent>& event) {
    // A null event is dropped silently; nothing is written.
    if (!event) return;
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddSongEvent, {event->radio, event->song, dateText(event->startDate), dateText(event->endDate),
                        flag(event->wasZapping), event->metadata.value_or("")});
}

// Missing podcast or episode identifiers are stored as -1. The connecting date goes into the
// start_date column and the event's startDate into play_date, so the names do not line up one to
// one.
void ZKXDataProvider::addAppPodcastEventWithAppSongEvent(const std::shared_ptr<ENTAppPodcastEvent>& event) {
    if (!event) return;
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddPodcastEvent,
        {event->podcastId.value_or(-1), event->episodePodcastId.value_or(-1), dateText(event->connectingDate),
         dateText(event->startDate), event->timePlayed, flag(event->success)});
}

ENTList<ENTAppUsageEvent> ZKXDataProvider::allAppUsageEvents() {
    // The row id is thrown away here, so a caller that means to delete what it read needs the
    // overload that returns it.
    std::int64_t lastRowID = 0;
    return allAppUsageEvents(lastRowID);
}

// lastRowID is purely an output. Keep it with the returned list and give it to
// removeAllAppUsageEvents once the list has been dealt with.
ENTList<ENTAppUsageEvent> ZKXDataProvider::allAppUsageEvents(std::int64_t& lastRowID) {
    return ENTAppUsageEvent::createAppUsageEventsFromDB(eventRows(kUsageEvents, lastRowID));
}

ENTList<ENTAppPlaybackEvent> ZKXDataProvider::allAppPlaybackEvents() {
    std::int64_t lastRowID = 0;
    return allAppPlaybackEvents(lastRowID);
}

ENTList<ENTAppPlaybackEvent> ZKXDataProvider::allAppPlaybackEvents(std::int64_t& lastRowID) {
    return ENTAppPlaybackEvent::createAppPlaybackEventsFromDB(eventRows(kPlaybackEvents, lastRowID));
}

ENTList<ENTAppSongEvent> ZKXDataProvider::allAppSongEvents() {
    std::int64_t lastRowID = 0;
    return allAppSongEvents(lastRowID);
}

ENTList<ENTAppSongEvent> ZKXDataProvider::allAppSongEvents(std::int64_t& lastRowID) {
    return ENTAppSongEvent::createAppSongEventsFromDB(eventRows(kSongEvents, lastRowID));
}

ENTList<ENTAppPodcastEvent> ZKXDataProvider::allAppPodcastEvents() {
    std::int64_t lastRowID = 0;
    return allAppPodcastEvents(lastRowID);
}

ENTList<ENTAppPodcastEvent> ZKXDataProvider::allAppPodcastEvents(std::int64_t& lastRowID) {
    return ENTAppPodcastEvent::createAppPodcastEventsFromDB(eventRows(kPodcastEvents, lastRowID));
}

// Clears the table whatever has been read, including events added after the last read.
bool ZKXDataProvider::removeAllAppUsageEvents() {
    return removeAll(kRemoveUsageEvents);
}

bool ZKXDataProvider::removeAllAppPlaybackEvents() {
    return removeAll(kRemovePlaybackEvents);
}

bool ZKXDataProvider::removeAllAppSongEvents() {
    return removeAll(kRemoveSongEvents);
}

bool ZKXDataProvider::removeAllAppPodcastEvents() {
    return removeAll(kRemovePodcastEvents);
}

// Rowids are counted separately in each table, so lastRowID must come from allAppUsageEvents and
// not from the reader of another event kind.
bool ZKXDataProvider::removeAllAppUsageEvents(std::int64_t lastRowID) {
    return removeUpTo(kRemoveUsageEvents, lastRowID);
}

bool ZKXDataProvider::removeAllAppPlaybackEvents(std::int64_t lastRowID) {
    return removeUpTo(kRemovePlaybackEvents, lastRowID);
}

bool ZKXDataProvider::removeAllAppSongEvents(std::int64_t lastRowID) {
    return removeUpTo(kRemoveSongEvents, lastRowID);
}

bool ZKXDataProvider::removeAllAppPodcastEvents(std::int64_t lastRowID) {
    return removeUpTo(kRemovePodcastEvents, lastRowID);
}
