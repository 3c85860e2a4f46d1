/*
 * Reads one membership, linking a radio list to a station with a rank, and lays out its row.
 */
#include "ZKXDataProvider/update/DBRadioAppListDetail.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBRadioAppListDetail> DBRadioAppListDetail::radioAppListDetailFromUpdateService(
    const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto detail = std::make_shared<DBRadioAppListDetail>();
    detail->radioAppList = read.id("radio_app_list_id").value_or(0);
    detail->radio = read.id("radio_id").value_or(0);
    detail->rank = read.integer("rank");
    return read.valid() ? detail : nullptr;
}

ZKXDatabaseArguments DBRadioAppListDetail::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // The list comes before the station, as in the statement; both are plain integers, so the
    // compiler would accept a swap.
    return {radioAppList, radio, R::value(rank)};
}
