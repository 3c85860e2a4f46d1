/*
 * Reads one stream of a station, taking its rank from "n_ord", and lays out its row for a given
 * station.
 */
#include "ZKXDataProvider/update/DBStream.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBStream> DBStream::streamFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto stream = std::make_shared<DBStream>();
    stream->identifier = read.id("id");
    stream->rank = read.integer("n_ord");
    stream->quality = read.integer("quality");
    stream->streamURL = read.text("stream_url");
    return read.valid() ? stream : nullptr;
}

ZKXDatabaseArguments DBStream::argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const {
    using R = ZKXUpdateFieldReader;
    // The station's id sits second and the rank last, following the columns
    // (id,radio,quality,url,rank).
    return {R::value(identifier), radioId, R::value(quality), R::value(streamURL), R::value(rank)};
}
