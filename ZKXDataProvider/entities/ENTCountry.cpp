/*
 * Reads countries from database rows, singly or as a list through the same row reader, and
 * describes them for logging.
 */
#include "ZKXDataProvider/entities/ENTCountry.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTCountry::description() const {
    using ENTFormat::orNull;
    return "<" + className() + " id=" + orNull(countryID) + ", countryCode=" + orNull(countryCode) +
           ", enabled=" + (enabled ? "yes" : "no") + ", name=" + orNull(name) + ">";
}

std::shared_ptr<ENTCountry> ENTCountry::createCountryFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto country = std::make_shared<ENTCountry>();
    country->countryID = ZKXRowValue::integer(*row, "id");
    country->name = ZKXRowValue::text(*row, "name");
    country->countryCode = ZKXRowValue::text(*row, "code");
    country->use_states = ZKXRowValue::truth(*row, "use_states");
    // Kept as an optional number, unlike use_states, so a stored 0 differs from no value. Testing
    // the field itself asks only whether it is present; the number needs a dereference.
    country->enabled = ZKXRowValue::integer(*row, "show_in_list");
    return country;
}

std::vector<std::shared_ptr<ENTCountry>> ENTCountry::createCrountiesFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTCountry::createCountryFromDB);
}
