#pragma once
// zkx play --station ID [--manager]: a station of the working catalogue played
// through the station player, which walks its streams in rank order, or
// through the stream manager (see PlayStation.cpp).

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Error.h"

namespace zkx {

struct StationPlayOptions {
    // 0: until the walk ends.
    double seconds = 0;
    // Empty: no recording.
    std::string recordDirectory;
};

// Plays station `id` on the main run loop and answers the exit code.
int playStation(std::int64_t id, const StationPlayOptions& options);

// Plays station `id` through the stream manager, as the application does
// (the stream cache read and written, statistics saved), printing every call
// of the manager's delegate; until --seconds, a signal, or the stop after the
// walk of the candidates (exit code 1 after an error). Records nothing.
int playStationThroughManager(std::int64_t id, double seconds);

// The JSON line of an error event: {"event": "error", "domain", "code", "message"}.
nlohmann::json errorLine(const platform::Error& error);

}  // namespace zkx
