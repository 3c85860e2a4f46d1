#pragma once
// The real clock: std::chrono::steady_clock for monotonic time, std::chrono::system_clock for wall
// time. Thread-safe; nothing here throws.

#include "platform/runloop/Clock.h"

namespace platform {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};

}  // namespace platform
