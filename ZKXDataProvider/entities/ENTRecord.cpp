/*
 * Reads stream recordings from database rows and describes one as a line of text. The inherited
 * isEqual() compares stream addresses, which these readers do not set.
 */
#include "ZKXDataProvider/entities/ENTRecord.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTRecord::description() const {
    using ENTFormat::orNull;
    // A missing identifier prints as 0, so the text cannot tell it from a real 0.
    return "<" + className() + " name=" + orNull(title()) + ", fileName=" + orNull(fileName_) +
           ", imageUrl=" + orNull(imageURL()) + ", identifier=" + std::to_string(objectID().value_or(0)) +
           ">";
}

std::shared_ptr<ENTRecord> ENTRecord::createRecordFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto record = std::make_shared<ENTRecord>();
    record->setObjectID(ZKXRowValue::integer(*row, "id"));
    record->setTitle(ZKXRowValue::text(*row, "name"));
    record->setFileName(ZKXRowValue::text(*row, "file_name"));
    record->setImageURL(ZKXRowValue::text(*row, "image_url"));
    // Kept as the column's text, not parsed into a ZKXDate as an episode's release date is.
    record->setRecordDate(ZKXRowValue::text(*row, "record_date"));
    record->setMusicID(ZKXRowValue::integer(*row, "top_id"));
    return record;
}

std::vector<std::shared_ptr<ENTRecord>> ENTRecord::createRecordsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTRecord::createRecordFromDB);
}
