/*
 * Builds a city from one catalogue entry and lists its values for the insert; one validity check
 * after the last read decides whether a city is returned.
 */
#include "ZKXDataProvider/update/DBCity.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBCity> DBCity::cityFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto city = std::make_shared<DBCity>();
    city->countryId = read.nullableId("country_id");
    city->cityID = read.id("id");
    city->latitude = read.number("latitude");
    city->longitude = read.number("longitude");
    city->name = read.text("name");
    city->stateId = read.nullableId("state_id");
    return read.valid() ? city : nullptr;
}

ZKXDatabaseArguments DBCity::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // State goes before country, as in the column list of kInsertStatement; swapped, the two ids
    // would still compile.
    return {R::value(cityID),    R::value(name),    R::value(latitude),
            R::value(longitude), R::value(stateId), R::value(countryId)};
}
