/*
 * Measures how long a podcast episode was listened to, and moves that record from database rows to
 * upload items. Each didStartPlaying() opens a stretch that the next didPausePlaying() closes and
 * adds to timePlayed. jsonData() sends timePlayed as it stands, so a stretch still running is not
 * included until it has been closed.
 */
#include "ZKXDataProvider/entities/ENTAppPodcastEvent.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

namespace {

double secondsSince1970(ZKXDate date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

}  // namespace

void ENTAppPodcastEvent::didStartPlaying(ZKXDate now) {
    // Set once and kept through later pauses, whereas startTimestamp is set anew for each stretch.
    if (!startDate) startDate = now;
    if (startTimestamp == 0) startTimestamp = static_cast<std::int64_t>(secondsSince1970(now));
}

void ENTAppPodcastEvent::didPausePlaying(ZKXDate now) {
    if (startTimestamp == 0) return;
    // The sum is cut to whole seconds only at the end: a start stored as 1000, a pause at 1010.5
    // and 5 seconds already played give 15.
    timePlayed = static_cast<std::int64_t>(secondsSince1970(now) - static_cast<double>(startTimestamp) +
                                           static_cast<double>(timePlayed));
    // Clearing the mark makes a repeated pause do nothing, so the same stretch is not added twice.
    startTimestamp = 0;
}

std::shared_ptr<ENTAppPodcastEvent> ENTAppPodcastEvent::createAppPodcastEventFromDB(
    const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto event = std::make_shared<ENTAppPodcastEvent>();
    event->podcastId = ZKXRowValue::integer(*row, "podcast");
    event->episodePodcastId = ZKXRowValue::integer(*row, "episode");
    // The column names are one step off the fields: "start_date" holds the connecting date and
    // "play_date" the start of audio.
    event->connectingDate = ENTReaders::dateColumn(*row, "start_date");
    event->startDate = ENTReaders::dateColumn(*row, "play_date");
    if (auto v = ZKXRowValue::integer(*row, "time_played")) event->timePlayed = *v;
    event->success = ZKXRowValue::truth(*row, "success");
    return event;
}

std::vector<std::shared_ptr<ENTAppPodcastEvent>> ENTAppPodcastEvent::createAppPodcastEventsFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTAppPodcastEvent::createAppPodcastEventFromDB);
}

nlohmann::json ENTAppPodcastEvent::jsonData() const {
    const auto& formatter = ZKXDateFormatter::sharedInstance();
    auto item = nlohmann::json::object();
    ENTDictionary::putIfSet(item, "podcast_id", podcastId);
    ENTDictionary::putIfSet(item, "episode_id", episodePodcastId);
    if (connectingDate) item["connecting_date"] = formatter.stringFromDate(*connectingDate);
    if (startDate) item["start_date"] = formatter.stringFromDate(*startDate);
    item["time_played"] = timePlayed;
    item["success"] = success;
    return item;
}
