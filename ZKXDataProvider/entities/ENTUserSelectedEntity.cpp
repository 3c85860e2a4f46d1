/*
 * Compares entries by timestamp in reverse: 200 against 100 gives OrderedAscending. An absent
 * timestamp ties with a stored 0.
 */
#include "ZKXDataProvider/entities/ENTUserSelectedEntity.h"

ENTComparisonResult ENTUserSelectedEntity::compare(const ENTUserSelectedEntity& other) const {
    std::int64_t mine = timestamp.value_or(0);
    std::int64_t theirs = other.timestamp.value_or(0);
    if (mine > theirs) return ENTComparisonResult::OrderedAscending;
    return mine < theirs ? ENTComparisonResult::OrderedDescending : ENTComparisonResult::OrderedSame;
}
