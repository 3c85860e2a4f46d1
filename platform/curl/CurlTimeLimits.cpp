/*
 * Decides whether a transfer has run too long or been silent too long, from the clock and a
 * running byte count. Starting takes the clock and resets the state; each later query compares the
 * count with the last one and moves the time of last arrival when it differs. The first limit
 * found to have passed is kept for the message.
 */
#include "platform/curl/CurlTimeLimits.h"

namespace platform::curl {

void CurlTimeLimits::start() noexcept {
    clock_ = Clock::current();
    started_ = lastArrival_ = clock_->now();
    transferred_ = 0;
    passed_ = Passed::None;
}

bool CurlTimeLimits::passed(std::size_t transferred) noexcept {
    // Once a limit has passed the answer stays true, and the byte count in the message stays as it
    // was.
    if (passed_ != Passed::None) return true;
    if (!clock_) return false;
    const auto now = clock_->now();
    if (transferred != transferred_) {
        transferred_ = transferred;
        lastArrival_ = now;
    }
    // The deadline is tested first, so it is the one reported when both have passed. At exactly 60
    // of 60 seconds the transfer still goes on.
    if (deadline_ > Clock::Duration::zero() && now - started_ > deadline_) {
        passed_ = Passed::Deadline;
    } else if (silence_ > Clock::Duration::zero() && now - lastArrival_ > silence_) {
        passed_ = Passed::Silence;
    }
    return passed_ != Passed::None;
}

std::string CurlTimeLimits::message() const {
    const auto seconds = [](Clock::Duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count());
    };
    switch (passed_) {
        case Passed::Deadline:
            return "Operation timed out after " + seconds(deadline_) + " seconds with " +
                   std::to_string(transferred_) + " bytes received";
        case Passed::Silence:
            return "Operation too slow: nothing received for " + seconds(silence_) + " seconds";
        case Passed::None:
            break;
    }
    return {};
}

}  // namespace platform::curl
