#pragma once
// Waits on a condition that a probe asks about (a status request, a connection, a file, another
// thread's work): the one loop the tests and their fixtures wait with.
//
// A probe that throws, or comes back late without the answer, means "not yet", never the end: on a
// busy machine a fixture's answer can take longer than one request's time-out, and that is no fault
// of the code under test. The wait asks again until its deadline, `timeout` times
// ZKX_TEST_TIMEOUT_SCALE; keep a probe's own time-out (a request's) well inside it, so that a stalled
// probe leaves room for more. Once the deadline has passed, the error says what the wait was for and
// what the last probe saw.
//
//   zkxtest::waitUntil("the mount to go live", 60s, [&](std::string& seen) {
//       const FetchResult answer = fetch(statusUrl, {.timeout = 10s});
//       seen = answer.ok() ? answer.body : answer.error;
//       return answer.ok() && answer.body.find(mount) != std::string::npos;
//   });
//
// A probe that sees its condition can never come (the program it waits on has exited) throws GiveUp,
// which ends the wait at once and passes through it.
//
// Thread-safe: each wait is the calling thread's own.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zkxtest {

// Thrown by a probe when what it waits for can never come.
class GiveUp : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers whether the condition holds; may put what it saw into `seen`, for the error at the deadline.
using Probe = std::function<bool(std::string& seen)>;

inline constexpr std::chrono::milliseconds kProbeInterval{50};

// Asks `probe` every `interval` (0: as often as the thread gets to run) until it answers true; false
// once `timeout` (scaled) has passed, with what the last probe saw (or threw) in `lastSeen` when given.
bool waitFor(std::chrono::milliseconds timeout, const Probe& probe,
             std::chrono::milliseconds interval = kProbeInterval, std::string* lastSeen = nullptr);
bool waitFor(std::chrono::milliseconds timeout, const std::function<bool()>& probe,
             std::chrono::milliseconds interval = kProbeInterval);

// The same wait, throwing std::runtime_error at the deadline: "waited N ms for <what>; the last
// probe saw: ...".
void waitUntil(std::string_view what, std::chrono::milliseconds timeout, const Probe& probe,
               std::chrono::milliseconds interval = kProbeInterval);
void waitUntil(std::string_view what, std::chrono::milliseconds timeout, const std::function<bool()>& probe,
               std::chrono::milliseconds interval = kProbeInterval);

}  // namespace zkxtest
