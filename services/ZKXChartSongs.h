#pragma once
// What the chart clients share: the error that reports an empty chart, the address of a chart
// song's large image, and the order of the service's chart entries (songs and podcasts alike).
//
// Thread-safe (no state); throws std::bad_alloc only.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Error.h"

namespace ZKXChartSongs {

inline constexpr const char* kEmptyDataDomain = "Empty data";
inline constexpr long kEmptyDataCode = 299;

// Domain "Empty data", code 299, description "No itunes Info": the screens show that text.
platform::Error emptyChartError();

// The chart image address with its size "170x170" turned into "400x400".
std::string largeImageURL(const std::string& imageURL);

// Sorts the entries of a chart answer by their "position", smallest first; an entry without a
// numeric position counts as -1. Entries of equal position keep their order.
void sortByPosition(nlohmann::json& entries);

}  // namespace ZKXChartSongs
