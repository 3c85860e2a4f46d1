#pragma once
// What more than one screen test knows of the world outside: places and stations of the packaged
// catalogue, and the web service's paths they answer.

#include <cstdint>

namespace screenstest {

// The United States (browsed by states) and its state California.
inline constexpr std::int64_t kUnitedStates = 2;
inline constexpr std::int64_t kCalifornia = 201;
inline constexpr std::int64_t kWnyc = 18;
inline constexpr std::int64_t kKexp = 21;
inline constexpr std::int64_t kGrooveSalad = 22;

inline constexpr const char* kEpisodesPath = "/api/v2/kestar/podcasts/podcast-episodes";

}  // namespace screenstest
