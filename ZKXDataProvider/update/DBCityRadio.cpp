/*
 * Reads one city link of a station and lays out its row, with the station's id supplied by the
 * caller.
 */
#include "ZKXDataProvider/update/DBCityRadio.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBCityRadio> DBCityRadio::cityRadioFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto link = std::make_shared<DBCityRadio>();
    // city is a plain integer, so a missing id is stored as 0.
    link->city = read.id("city_id").value_or(0);
    link->frequency = read.text("frequency");
    return read.valid() ? link : nullptr;
}

ZKXDatabaseArguments DBCityRadio::argsToInsertToDatabaseWithRadioId(std::int64_t radioId) const {
    return {radioId, city, ZKXUpdateFieldReader::value(frequency)};
}
