/*
 * Reads songs heard on a station from database rows, compares them, and builds their upload items.
 * Unlike a text column passed through unchanged, the dates become time values on reading and are
 * formatted again by the shared formatter for the upload.
 */
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTAppSongEvent::description() const {
    return ENTFormat::orNull(metadata);
}

bool ENTAppSongEvent::isEqual(const ENTBase* other) const {
    const auto* event = dynamic_cast<const ENTAppSongEvent*>(other);
    // Neither the dates nor the song number is compared, so the same title heard twice on one
    // station counts as equal. An event without a title is not equal even to itself.
    return event && radio == event->radio && metadata && event->metadata && *metadata == *event->metadata;
}

std::shared_ptr<ENTAppSongEvent> ENTAppSongEvent::createAppSongEventFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto event = std::make_shared<ENTAppSongEvent>();
    // A missing number leaves 0 in place, which for song also means that no song was matched.
    if (auto v = ZKXRowValue::integer(*row, "radio")) event->radio = *v;
    if (auto v = ZKXRowValue::integer(*row, "song")) event->song = *v;
    event->metadata = ZKXRowValue::text(*row, "metadata");
    event->startDate = ENTReaders::dateColumn(*row, "start_date");
    event->endDate = ENTReaders::dateColumn(*row, "end_date");
    event->wasZapping = ZKXRowValue::truth(*row, "was_zapping");
    return event;
}

std::vector<std::shared_ptr<ENTAppSongEvent>> ENTAppSongEvent::createAppSongEventsFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTAppSongEvent::createAppSongEventFromDB);
}

nlohmann::json ENTAppSongEvent::jsonData() const {
    const auto& formatter = ZKXDateFormatter::sharedInstance();
    auto item = nlohmann::json::object();
    if (startDate) item["start_date"] = formatter.stringFromDate(*startDate);
    if (endDate) item["end_date"] = formatter.stringFromDate(*endDate);
    ENTDictionary::putIfSet(item, "metadata", metadata);
    item["song_id"] = song;
    item["radio_id"] = radio;
    item["was_zapping"] = wasZapping;
    return item;
}
