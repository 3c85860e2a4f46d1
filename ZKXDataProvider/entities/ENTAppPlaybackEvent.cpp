/*
 * Reads stream tries from database rows, compares and logs them, and builds their upload items.
 * The list reader hands each row to the single-row reader, so the column mapping lives in one
 * place. The dates remain text from row to upload and are neither parsed nor reformatted on the
 * way.
 */
#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTAppPlaybackEvent::description() const {
    using ENTFormat::orNull;
    return "<ENTAppPlaybackEvent '" + std::string(success ? "SUCCES" : "FAILURE") + "' testing '" +
           orNull(streamURL) + "' of radio " + std::to_string(radio) + " between '" + orNull(startDate) +
           "' and '" + orNull(endDate) + "', Error = (" + orNull(errorDomain) + ", " +
           std::to_string(errorCode) + ", " + orNull(errorDescription) + ")>";
}

bool ENTAppPlaybackEvent::isEqual(const ENTBase* other) const {
    const auto* event = dynamic_cast<const ENTAppPlaybackEvent*>(other);
    // Both end dates must be present, so an event without one is not equal even to itself. The
    // outcome and the error fields play no part.
    return event && endDate && event->endDate && *endDate == *event->endDate && radio == event->radio &&
           stream == event->stream;
}

std::shared_ptr<ENTAppPlaybackEvent> ENTAppPlaybackEvent::createAppPlaybackEventFromDB(
    const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    using ZKXRowValue::integer, ZKXRowValue::text, ZKXRowValue::truth;
    auto event = std::make_shared<ENTAppPlaybackEvent>();
    // Without an integer in the column the field keeps its default: 0 for radio and stream, -1 for
    // the error code.
    if (auto v = integer(*row, "radio")) event->radio = *v;
    event->startDate = text(*row, "start_date");
    event->playDate = text(*row, "play_date");
    event->endDate = text(*row, "end_date");
    event->success = truth(*row, "success");
    if (auto v = integer(*row, "stream")) event->stream = *v;
    event->hasMetadata = truth(*row, "metadata");
    event->streamURL = text(*row, "stream_url");
    event->errorDomain = text(*row, "error_domain");
    if (auto v = integer(*row, "error_code")) event->errorCode = *v;
    event->errorDescription = text(*row, "error_description");
    return event;
}

std::vector<std::shared_ptr<ENTAppPlaybackEvent>> ENTAppPlaybackEvent::createAppPlaybackEventsFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTAppPlaybackEvent::createAppPlaybackEventFromDB);
}

nlohmann::json ENTAppPlaybackEvent::jsonData() const {
    using ENTDictionary::putIfSet;
    auto item = nlohmann::json::object();
    // The upload names are shifted against the fields: startDate goes out as "connecting_date" and
    // playDate as "start_date". Pairing them by name would report the connection attempt as the
    // start of audio.
    putIfSet(item, "connecting_date", startDate);
    putIfSet(item, "end_date", endDate);
    putIfSet(item, "error_domain", errorDomain);
    putIfSet(item, "error_description", errorDescription);
    putIfSet(item, "start_date", playDate);
    item["has_metadata"] = hasMetadata;
    item["radio_id"] = radio;
    item["stream_id"] = stream;
    item["error_code"] = errorCode;
    item["success"] = success;
    return item;
}
