/*
 * Looks up states by country, by identifier and by nearness to a position. Lookups with a block go
 * through stateAsync(), which hands over at most one state later; the others run their query and
 * return the result directly.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kStatesByCountry = "select * from state where country = ? order by name";
// Cities without coordinates (distance NULL) come after every placed one.
constexpr const char* kStateNearTo =
    "SELECT state.* FROM state, city where city.state = state.id ORDER BY distance(latitude, longitude, ?, "
    "?) "
    "asc NULLS LAST limit 1";
constexpr const char* kStateById = "SELECT * FROM state where id = ?";

// The block gets the first row's state on the main queue, only when there is one.
void stateAsync(const char* sql, ZKXDatabaseArguments arguments, ZKXDataProvider::StateBlock block) {
    ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        sql, std::move(arguments), [block = std::move(block)](ZKXDatabaseRows rows) {
            if (rows.empty()) return;
            if (auto state = ENTState::createStateFromDB(&rows.front())) block(std::move(state));
        });
}

}  // namespace

ENTList<ENTState> ZKXDataProvider::allStatesByCountry(std::int64_t countryId) {
    return ENTState::createStatesFromDB(
        ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kStatesByCountry, {countryId}));
}

void ZKXDataProvider::stateNearTo(const std::optional<double>& latitude, const std::optional<double>& and_,
                                  StateBlock completedBlock) {
    // The block is not called when an argument is absent, nor later when the query finds no row,
    // so a caller must not wait for it as a completion signal.
    if (!latitude || !and_ || !completedBlock) return;
    // Cities decide which state is nearest: the query sorts joined city rows by distance and keeps
    // the first. A state without cities can therefore not be found. Latitude must be bound before
    // longitude.
    stateAsync(kStateNearTo, {*latitude, *and_}, std::move(completedBlock));
}

void ZKXDataProvider::stateById(const std::optional<std::int64_t>& stateId, StateBlock completedBlock) {
    if (!stateId || !completedBlock) return;
    stateAsync(kStateById, {*stateId}, std::move(completedBlock));
}

std::shared_ptr<ENTState> ZKXDataProvider::stateById(const std::optional<std::int64_t>& stateId) {
    if (!stateId) return nullptr;
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(kStateById, {*stateId});
    // Null stands both for an absent identifier and for one without a row.
    return rows.empty() ? nullptr : ENTState::createStateFromDB(&rows.front());
}
