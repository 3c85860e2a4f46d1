#pragma once
// For the helper programs that tests start and end (the e2e fixture, the service stand-ins): blocks
// until standard input closes or SIGTERM or SIGINT arrives, the signs to take everything down.
// Throws std::runtime_error when it cannot watch for the signals. Call it from one thread only.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace zkxtest {

inline void waitForTheEnd() {
    static int signalPipe[2] = {-1, -1};
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    struct sigaction action {};
    action.sa_handler = [](int) {
        const char byte = 0;
        [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
    };
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    char buffer[256];
    for (;;) {
        if (poll(fds, 2, -1) < 0) continue;  // EINTR: the pipe tells
        if (fds[1].revents) return;
        if (fds[0].revents && read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
    }
}

}  // namespace zkxtest
