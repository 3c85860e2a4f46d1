#pragma once
// zkx play --station ID: a station of the working catalogue played through the
// station player, which walks its streams in rank order (see PlayStation.cpp).

#include <cstdint>
#include <nlohmann/json.hpp>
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

// The JSON line of an error event: {"event": "error", "domain", "code", "message"}.
nlohmann::json errorLine(const platform::Error& error);

}  // namespace zkx
