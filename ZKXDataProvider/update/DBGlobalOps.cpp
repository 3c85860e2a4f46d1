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
    // Built one value at a time: from a braced list, GCC 12 warns wrongly that the list's values may
    // be used uninitialized where the catalogue writer inlines this.
    ZKXDatabaseArguments arguments;
    arguments.reserve(3);
    arguments.push_back(R::value(hidden));
    arguments.push_back(R::value(nOrd));
    arguments.emplace_back(radioId);
    return arguments;
}
