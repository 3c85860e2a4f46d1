#include "platform/process/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/runloop/Queue.h"

namespace platform {
namespace {

// The write end of the live object's pipe, for the signal handler.
std::atomic<int> signalPipe{-1};

// Only async-signal-safe calls: the watcher thread does the rest.
void onSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (const int fd = signalPipe.load(); fd >= 0) (void)::write(fd, &byte, 1);
    errno = savedErrno;
}

// Ends the process `bound` from now as `signal` does by default, whatever its threads do meanwhile: a
// thread of its own, which outlives every object, as the end may come while the process runs its exit.
void endProcessAfter(std::chrono::milliseconds bound, int signal) {
    try {
        std::thread([bound, signal] {
            std::this_thread::sleep_for(bound);
            char line[96];
            const int length =
                std::snprintf(line, sizeof line, "still running %lld ms after signal %d: ended\n",
                              static_cast<long long>(bound.count()), signal);
            if (length > 0) (void)::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
            ::signal(signal, SIG_DFL);
            ::kill(::getpid(), signal);
            // Only where every thread blocks the signal.
            ::_exit(128 + signal);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: a second signal still ends the process.
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> handler,
                                       std::optional<std::chrono::milliseconds> endWithin) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    // A 0 byte from the destructor ends the watcher.
    watcher_ = std::thread([fd = pipe_[0], handler = std::move(handler), endWithin] {
        unsigned char byte = 0;
        bool ending = false;
        for (;;) {
            const ssize_t n = ::read(fd, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || byte == 0) return;
            const int signal = byte;
            if (endWithin && !std::exchange(ending, true)) endProcessAfter(*endWithin, signal);
            Queue::main().async([handler, signal] { handler(signal); });
        }
    });
    signalPipe.store(pipe_[1]);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // The next signal finds the default disposition again.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, &savedInterrupt_);
    ::sigaction(SIGTERM, &action, &savedTerminate_);
}

TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGINT, &savedInterrupt_, nullptr);
    ::sigaction(SIGTERM, &savedTerminate_, nullptr);
    signalPipe.store(-1);
    const unsigned char stop = 0;
    while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

}  // namespace platform
