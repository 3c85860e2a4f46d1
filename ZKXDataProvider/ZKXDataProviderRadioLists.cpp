/*
 * Reads the station lists, either all of them by ascending rank or a single one by id. The
 * stations in a list come from allRadiosByList.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kAllRadioLists = "select * from radio_list order by rank ASC";
constexpr const char* kRadioListById = "select * from radio_list where id = ?";

}  // namespace

std::vector<std::shared_ptr<ENTRadioList>> ZKXDataProvider::allRadioLists() {
    return ENTRadioList::createRadioListsFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllRadioLists));
}

std::shared_ptr<ENTRadioList> ZKXDataProvider::radioListById(std::int64_t listId) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kRadioListById, {listId});
    // An id that matches no list gives null.
    return rows.empty() ? nullptr : ENTRadioList::createRadioListFromDB(&rows.front());
}
