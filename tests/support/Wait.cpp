/*
 * Polls a condition on the calling thread: one loop asks the probe, turns its exceptions into "not
 * yet", and sleeps or yields between rounds. The other overloads and the throwing form all end up
 * in that loop.
 */
#include "tests/support/Wait.h"

#include <thread>

#include "platform/runloop/RunLoop.h"

namespace zkxtest {

bool waitFor(std::chrono::milliseconds timeout, const Probe& probe, std::chrono::milliseconds interval,
             std::string* lastSeen) {
    const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(timeout);
    for (int asked = 1;; ++asked) {
        // Fresh each round, so the report never carries text from an earlier probe.
        std::string seen;
        try {
            if (probe(seen)) return true;
        } catch (const GiveUp&) {
            // GiveUp is itself a std::exception, so this handler must come first or the loop would
            // retry it.
            throw;
        } catch (const std::exception& error) {
            seen = error.what();
        }
        // Checked only after a probe has failed, so even a zero timeout asks once and a late
        // success still counts.
        if (std::chrono::steady_clock::now() >= deadline) {
            if (lastSeen) {
                *lastSeen = "asked " + std::to_string(asked) + " time(s); the last probe saw: " +
                            (seen.empty() ? std::string("nothing it could tell") : seen);
            }
            return false;
        }
        if (interval.count() > 0) {
            std::this_thread::sleep_for(interval);
        } else {
            std::this_thread::yield();
        }
    }
}

bool waitFor(std::chrono::milliseconds timeout, const std::function<bool()>& probe,
             std::chrono::milliseconds interval) {
    // The lambda's string parameter selects the Probe overload, so this does not call itself.
    return waitFor(
        timeout, [&](std::string&) { return probe(); }, interval);
}

void waitUntil(std::string_view what, std::chrono::milliseconds timeout, const Probe& probe,
               std::chrono::milliseconds interval) {
    std::string seen;
    if (waitFor(timeout, probe, interval, &seen)) return;
    throw std::runtime_error("waited " + std::to_string(platform::RunLoop::scaledTimeout(timeout).count()) +
                             " ms for " + std::string(what) + "; " + seen);
}

void waitUntil(std::string_view what, std::chrono::milliseconds timeout, const std::function<bool()>& probe,
               std::chrono::milliseconds interval) {
    waitUntil(
        what, timeout, [&](std::string&) { return probe(); }, interval);
}

}  // namespace zkxtest
