/*
 * Runs an sd-bus event loop on a thread of its own, fed by a locked job list and an eventfd.
 * open() starts the thread and waits on a promise until the connection is open or has failed;
 * run() then alternates between dispatching messages, running posted jobs and sleeping in poll().
 * post() and the destructor change the shared state under the mutex first and write to the eventfd
 * afterwards, so the thread finds the change when it wakes.
 */
#include "platform/linux/sdbus/BusThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <future>

#include "platform/Log.h"
#include "platform/linux/sdbus/SdBusPtr.h"

namespace platform::sdbus {
namespace {

// Milliseconds until sd-bus's next deadline (a method call's time-out), for poll(); -1 for none.
int pollTimeout(sd_bus* connection) {
    std::uint64_t until = 0;
    // sd-bus gives the deadline as an absolute CLOCK_MONOTONIC time in microseconds, so "now" has
    // to come from the same clock.
    if (sd_bus_get_timeout(connection, &until) < 0 || until == UINT64_MAX) return -1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowMicros = std::uint64_t(now.tv_sec) * 1000000 + std::uint64_t(now.tv_nsec) / 1000;
    // The subtraction below is unsigned and would wrap for a deadline already past.
    if (until <= nowMicros) return 0;
    // Rounded up, so that poll() does not wake just before the deadline and spin: 1 µs left gives
    // 1 ms, 1500 µs give 2 ms.
    return static_cast<int>(std::min<std::uint64_t>((until - nowMicros + 999) / 1000, INT_MAX));
}

}  // namespace

std::unique_ptr<BusThread> BusThread::openSessionBus(const std::string& name, std::string* why) {
    return open(&sd_bus_open_user_with_description, name, why);
}

std::unique_ptr<BusThread> BusThread::openSystemBus(const std::string& name, std::string* why) {
    return open(&sd_bus_open_system_with_description, name, why);
}

std::unique_ptr<BusThread> BusThread::open(Opener opener, const std::string& name, std::string* why) {
    std::unique_ptr<BusThread> bus(new BusThread);
    bus->wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (bus->wakeFd_ < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    std::promise<std::string> opened;
    auto failure = opened.get_future();
    bus->thread_ = std::thread([bus = bus.get(), opener, name, &opened] {
        sd_bus* connection = nullptr;
        if (int error = opener(&connection, name.c_str()); error < 0) {
            opened.set_value(std::strerror(-error));
            return;
        }
        BusPtr owned(connection);
        opened.set_value({});
        bus->run(owned.get());
    });
    if (auto reason = failure.get(); !reason.empty()) {
        if (why) *why = reason;
        // Dropping `bus` here runs the destructor, which joins the thread and closes the eventfd.
        return nullptr;
    }
    return bus;
}

BusThread::~BusThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (wakeFd_ >= 0) wake();
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void BusThread::post(Work work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake();
}

void BusThread::wake() {
    const std::uint64_t one = 1;
    // A full counter already wakes the thread.
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

void BusThread::run(sd_bus* connection) {
    for (;;) {
        int processed;
        // Dispatches until sd-bus has nothing left: messages it has already read into its own
        // queue would not make poll() report the socket readable.
        while ((processed = sd_bus_process(connection, nullptr)) > 0) {
        }
        if (processed < 0) {
            log("D-Bus: the bus connection ended: %s", std::strerror(-processed));
            return;
        }
        std::vector<Work> work;
        bool stopping;
        {
            // Jobs and flag are taken under one lock, so work posted before the destructor set the
            // flag still runs. The jobs themselves run unlocked and may call post().
            std::lock_guard lock(mutex_);
            work.swap(work_);
            stopping = stopping_;
        }
        for (auto& job : work) {
            try {
                job(connection);
            } catch (const std::exception& error) {
                log("D-Bus: work on the bus thread failed: %s", error.what());
            }
        }
        // What the work sent is flushed when the connection closes.
        if (stopping) return;
        // The jobs may have given sd-bus something to do, so it is processed again before the
        // thread sleeps.
        if (!work.empty()) continue;

        const int events = sd_bus_get_events(connection);
        if (events < 0) {
            log("D-Bus: the bus connection ended: %s", std::strerror(-events));
            return;
        }
        pollfd fds[2] = {{sd_bus_get_fd(connection), static_cast<short>(events), 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, pollTimeout(connection)) < 0 && errno != EINTR) {
            log("D-Bus: waiting on the bus failed: %s", std::strerror(errno));
            return;
        }
        // Reading resets the counter to zero; left unread, it would make every later poll() return
        // at once. The bus socket needs no such step, as sd_bus_process() reads it on the next
        // turn.
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto read = ::read(wakeFd_, &count, sizeof count);
        }
    }
}

}  // namespace platform::sdbus
