#pragma once
// The time limits of one transfer measured on the process clock (Clock::current()) instead of by
// libcurl, so that a test moves virtual time instead of waiting: the longest silence (nothing
// received, connecting and waiting for the answer included) and the deadline of the whole
// transfer. Asked from the transfer's progress callback, which libcurl calls as data moves and
// about once a second while it waits.
//
// Used by the thread that runs the transfer. Nothing here throws.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/runloop/Clock.h"

namespace platform::curl {

// The deadline of a request to a web service, and of a ping, however slowly its server answers.
inline constexpr std::chrono::seconds kRequestDeadline{60};

class CurlTimeLimits {
public:
    enum class Passed { None, Silence, Deadline };

    // A zero duration means no such limit.
    CurlTimeLimits(Clock::Duration silence, Clock::Duration deadline) noexcept
        : silence_(silence), deadline_(deadline) {}

    // The transfer starts now.
    void start() noexcept;
    // `transferred`: every byte received (headers included) and sent so far; the silence lasts
    // while it stays the same. True once a limit has passed; passed() then says which.
    bool passed(std::size_t transferred) noexcept;
    Passed passed() const noexcept { return passed_; }

    // What libcurl would say of the limit that passed ("" when none did).
    std::string message() const;

private:
    Clock::Duration silence_;
    Clock::Duration deadline_;
    std::shared_ptr<Clock> clock_;
    Clock::TimePoint started_;
    Clock::TimePoint lastArrival_;
    std::size_t transferred_ = 0;
    Passed passed_ = Passed::None;
};

}  // namespace platform::curl
