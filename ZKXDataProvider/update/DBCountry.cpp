/*
 * Makes a country from its catalogue entry, or none if the reader is invalid after the last key,
 * and orders its values for the insert.
 */
#include "ZKXDataProvider/update/DBCountry.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBCountry> DBCountry::countryFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto country = std::make_shared<DBCountry>();
    country->name = read.text("name");
    country->countryCode = read.text("country_code");
    country->countryID = read.id("id");
    country->enabled = read.flagValue("show_in_list");
    country->use_states = read.truth("use_states");
    return read.valid() ? country : nullptr;
}

ZKXDatabaseArguments DBCountry::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // enabled, read from "show_in_list", goes last because that column closes the statement's
    // list.
    return {R::value(countryID), R::value(name), R::value(countryCode), R::value(use_states),
            R::value(enabled)};
}
