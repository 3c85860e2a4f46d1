/*
 * Runs the application on the main thread from launch until its run loop returns, and leads
 * SIGTERM and SIGINT into the same terminate() call. A signal travels as one byte from the handler
 * through a pipe to a watcher thread, which queues the termination on the main queue. The pipe is
 * shared by the whole process, so one TerminationSignals may live at a time.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

// The handler only writes a byte; a thread of ours turns it into the termination on the main queue.
int signalPipe[2] = {-1, -1};
constexpr char kSignalled = 1;
constexpr char kStopWatching = 0;

void onSignal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    [[maybe_unused]] const auto written = write(signalPipe[1], &kSignalled, 1);
    errno = saved;
}

void watchSignals(int readEnd) {
    for (;;) {
        char byte = kStopWatching;
        const auto got = read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        // End of file, a read error or the stop byte ends the thread; a signal byte written before
        // the stop byte is still read first.
        if (got != 1 || byte == kStopWatching) return;
        platform::Queue::main().async([] {
            if (auto application = Application::shared()) application->terminate();
        });
    }
}

// Turns SIGTERM and SIGINT into the termination path for its life, then puts the old handlers back.
class TerminationSignals {
public:
    TerminationSignals() {
        // The pipe comes before the handlers so that onSignal has an end to write to. If it fails,
        // the old handlers stay and watcher_ never starts, which tells the destructor there is
        // nothing to undo.
        if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, &oldTerm_);
        sigaction(SIGINT, &action, &oldInt_);
        watcher_ = std::thread(watchSignals, signalPipe[0]);
    }
    ~TerminationSignals() {
        if (!watcher_.joinable()) return;
        // The old handlers go back before the pipe is closed, and the join comes first too, since
        // the thread reads from the pipe until the stop byte.
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        [[maybe_unused]] const auto written = write(signalPipe[1], &kStopWatching, 1);
        watcher_.join();
        close(signalPipe[0]);
        close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    std::thread watcher_;
};

}  // namespace

int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<Application>()> makeApplication,
                    std::function<std::shared_ptr<AppDelegate>()> makeDelegate,
                    const LaunchSettings& settings) {
    assertMainThread();
    TerminationSignals signals;
    auto application = makeApplication();
    for (int i = 0; i < argc; ++i) application->arguments_.emplace_back(argv[i]);
    Application::start(application, makeDelegate(), settings);
    // start() may come back with the application already terminated; the loop is then not entered.
    if (!application->terminated_) {
        application->runningMain_ = true;
        platform::RunLoop::run();
        application->runningMain_ = false;
    }
    return 0;
}

}  // namespace ui
