/*
 * Lists the streams of one station by ascending rank; the query does not select the radio column,
 * so radioId is passed on beside the rows.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kStreamsOfRadio =
    "SELECT id, url, quality, rank from stream where radio = ? order by rank ASC";

}  // namespace

ENTList<ENTStream> ZKXDataProvider::allStreamsOfRadio(std::int64_t radioId) {
    return ENTStream::createStreamsFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kStreamsOfRadio, {radioId}), radioId);
}
