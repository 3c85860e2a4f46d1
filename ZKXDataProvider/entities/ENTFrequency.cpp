/*
 * Builds ENTFrequency values from database rows and prints them. The list reader hands the one-row
 * reader to ENTReaders::readAll, so the columns are mapped in one place.
 */
#include "ZKXDataProvider/entities/ENTFrequency.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTFrequency::description() const {
    return "<" + className() + " frequency=" + ENTFormat::orNull(frequency) +
           ", city=" + ENTFormat::orNull(cityID) + ">";
}

std::shared_ptr<ENTFrequency> ENTFrequency::createFrequencyFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto frequency = std::make_shared<ENTFrequency>();
    // The frequency is kept as text, without parsing it as a number; only the city is read as an
    // integer.
    frequency->frequency = ZKXRowValue::text(*row, "frequency");
    frequency->cityID = ZKXRowValue::integer(*row, "city");
    return frequency;
}

std::vector<std::shared_ptr<ENTFrequency>> ENTFrequency::createFrequenciesFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTFrequency::createFrequencyFromDB);
}
