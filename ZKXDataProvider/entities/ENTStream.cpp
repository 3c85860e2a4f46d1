/*
 * Builds streams from database rows, unscrambling each stored address on the way, and ranks them
 * against one another. The station's identifier isn't taken from the row, so the caller passes it
 * in and the list reader captures it for each row.
 */
#include "ZKXDataProvider/entities/ENTStream.h"

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTStream::description() const {
    using ENTFormat::orNull;
    return "<" + className() + " identifier=" + orNull(identifier) + ", url=" + orNull(streamURL) +
           ", quality=" + orNull(quality) + ", rank=" + orNull(rank) + ">";
}

ENTComparisonResult ENTStream::compareTo(const ENTStream& other) const {
    auto mine = rank.value_or(INT64_MIN);
    auto theirs = other.rank.value_or(INT64_MIN);
    // An absent rank and a stored INT64_MIN share the same fallback, so presence is settled first.
    // Without this step the two would compare as OrderedSame instead of the absent one coming
    // first.
    if (rank.has_value() != other.rank.has_value()) {
        return rank ? ENTComparisonResult::OrderedDescending : ENTComparisonResult::OrderedAscending;
    }
    if (mine < theirs) return ENTComparisonResult::OrderedAscending;
    return mine > theirs ? ENTComparisonResult::OrderedDescending : ENTComparisonResult::OrderedSame;
}

std::shared_ptr<ENTStream> ENTStream::createStreamFromDB(const ZKXDatabaseRow* row, std::int64_t andRadioId) {
    if (!row) return nullptr;
    auto stream = std::make_shared<ENTStream>();
    stream->identifier = ZKXRowValue::integer(*row, "id");
    // The identifier must already be read here, since it goes into the unscrambling. A row without
    // an address leaves streamURL absent.
    if (auto stored = ZKXRowValue::text(*row, "url")) {
        stream->streamURL = Obfuscation::deObfuscate(*stored, andRadioId, stream->identifier.value_or(0));
    }
    stream->quality = ZKXRowValue::integer(*row, "quality");
    stream->rank = ZKXRowValue::integer(*row, "rank");
    return stream;
}

std::vector<std::shared_ptr<ENTStream>> ENTStream::createStreamsFromDB(const ZKXDatabaseRows& rows,
                                                                       std::int64_t andRadioId) {
    return ENTReaders::readAll<ENTStream>(
        rows, [andRadioId](const ZKXDatabaseRow* row) { return createStreamFromDB(row, andRadioId); });
}
