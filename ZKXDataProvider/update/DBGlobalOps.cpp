/*
 * Reads one change to a station's order and visibility and supplies the values for an update, not
 * an insert.
 */
#include "ZKXDataProvider/update/DBGlobalOps.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"

std::shared_ptr<DBGlobalOps> DBGlobalOps::globalOpsFromUpdateService(const nlohmann::json& entry) {
    ZKXUpdateFieldReader read(entry);
    auto op = std::make_shared<DBGlobalOps>();
    op->radioId = read.id("id").value_or(0);
    op->nOrd = read.integer("n_ord");
    op->hidden = read.truth("hidden");
    return read.valid() ? op : nullptr;
}

ZKXDatabaseArguments DBGlobalOps::argsToInsertToDatabase() const {
    using R = ZKXUpdateFieldReader;
    // The id comes last because the where clause holds the third placeholder.
    return {R::value(hidden), R::value(nOrd), radioId};
}
