#include "ZKXDataProvider/ZKXNearestStations.h"

#include <optional>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

std::optional<double> numberAt(const ZKXDatabaseRow& row, const char* column) {
    auto it = row.find(column);
    if (it == row.end()) return std::nullopt;
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    return std::nullopt;
}

// Whether a row of kStatementByCity is certainly one of kStatement's: every
// city left out lies farther than it. Cities beyond those ranked lie at the
// boundary or farther; with unplaced cities ranked, every placed city was.
bool certain(const ZKXDatabaseRow& row) {
    if (!ZKXRowValue::truth(row, "zkx_cut")) return true;
    auto distance = numberAt(row, "zkx_distance");
    if (!distance) return false;
    if (ZKXRowValue::truth(row, "zkx_unplaced")) return true;
    auto boundary = numberAt(row, "zkx_boundary");
    return boundary && *distance < *boundary;
}

}  // namespace

ZKXDatabaseRows ZKXNearestStations::rowsNear(double latitude, double longitude, std::int64_t limit) {
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    // Every city taking part lies strictly nearer than any city left out for
    // its nearer links, so `limit` rows from them are the nearest `limit`
    // rows. Fewer can mean a left-out city was needed after all (links of
    // missing stations count in `links`).
    auto rows = wrapper.executeQueryWithFormat(kStatementByCity,
                                               {latitude, longitude, limit, limit * kCandidateCitiesPerRow});
    bool proven = static_cast<std::int64_t>(rows.size()) >= limit;
    for (auto& row : rows) {
        proven = proven && certain(row);
        for (const char* extra : {"zkx_distance", "zkx_cut", "zkx_boundary", "zkx_unplaced"})
            row.erase(extra);
    }
    if (proven) return rows;
    return wrapper.executeQueryWithFormat(kStatement, {latitude, longitude, limit});
}
