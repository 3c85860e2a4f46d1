#pragma once
// While alive, an interrupt (Ctrl-C, SIGINT) or a termination request
// (SIGTERM) no longer ends the process at once: the handler runs on the main
// queue instead, so that a tool can end its work the normal way (close its
// files, print what it owes). A second such signal ends the process as usual,
// for work that does not end. The earlier dispositions come back at the end.
// With a bound (endWithin), a process still there that long after the first
// signal ends then as the signal would have ended it, whatever it waits for (a
// lock another program holds, a host that does not answer): a program asked to
// end ends, the normal way or not.
//
//   platform::TerminationSignals signals([](int) { platform::RunLoop::stop(); });
//
// One at a time; create and destroy it on the main thread. The constructor
// throws std::system_error when its pipe or thread cannot be made.

#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace platform {

class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> handler,
                                std::optional<std::chrono::milliseconds> endWithin = std::nullopt);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    int pipe_[2] = {-1, -1};
    struct sigaction savedInterrupt_ {};
    struct sigaction savedTerminate_ {};
    std::thread watcher_;
};

}  // namespace platform
