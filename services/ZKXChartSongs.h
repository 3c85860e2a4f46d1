#pragma once
// What the chart clients share: the error that reports an empty chart, and the address of a chart
// song's large image.
//
// Thread-safe (no state); throws std::bad_alloc only.

#include <string>

#include "platform/Error.h"

namespace ZKXChartSongs {

inline constexpr const char* kEmptyDataDomain = "Empty data";
inline constexpr long kEmptyDataCode = 299;

// Domain "Empty data", code 299, description "No itunes Info": the screens show that text.
platform::Error emptyChartError();

// The chart image address with its size "170x170" turned into "400x400".
std::string largeImageURL(const std::string& imageURL);

}  // namespace ZKXChartSongs
