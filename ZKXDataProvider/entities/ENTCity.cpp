/*
 * Reads cities from database rows and describes them for logging; a missing id or name stays
 * absent, and the row still gives a city. The list reader passes the single-row reader to readAll,
 * so both share one column mapping.
 */
#include "ZKXDataProvider/entities/ENTCity.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTCity::description() const {
    return "<" + className() + " id=" + ENTFormat::orNull(cityID) + ", name=" + ENTFormat::orNull(name) + ">";
}

std::shared_ptr<ENTCity> ENTCity::createCityFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto city = std::make_shared<ENTCity>();
    city->cityID = ZKXRowValue::integer(*row, "id");
    city->name = ZKXRowValue::text(*row, "name");
    return city;
}

std::vector<std::shared_ptr<ENTCity>> ENTCity::createCitiesFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTCity::createCityFromDB);
}
