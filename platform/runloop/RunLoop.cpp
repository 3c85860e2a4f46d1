#include "platform/runloop/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/TaskQueue.h"

namespace platform {
namespace {

// Longest wait between two looks at the caller's predicate, for conditions set by threads that are
// not queues (servers, players). run() has no predicate: it sleeps until work is posted (delayed work
// and timers are posted when due) or stop() is called.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

std::atomic<bool> stopRequested{false};

// Main thread only.
std::vector<std::shared_ptr<std::function<void()>>>& workObservers() {
    static auto* observers = new std::vector<std::shared_ptr<std::function<void()>>>;
    return *observers;
}

void notifyWorkObservers() {
    auto& observers = workObservers();
    // An observer may drop its own observation, or another's, while it runs.
    for (std::size_t i = 0; i < observers.size(); ++i) {
        const auto observer = observers[i];
        (*observer)();
    }
}

void requireMainThread(const char* operation) {
    if (!TaskQueue::isMainThread()) {
        throw std::logic_error(std::string("RunLoop::") + operation + " called off the main thread");
    }
}

enum class Until { Done, Idle };

// Runs the main queue until `done` (or, for Until::Idle, every queue) is satisfied, stop() is
// called, or the real-time deadline passes. Answers whether it was satisfied.
bool runMain(Until until, const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    auto& main = TaskQueue::main();
    const bool polls = until == Until::Idle || done;
    std::optional<TaskQueue::WatchFinishedWork> watch;
    if (polls) watch.emplace();
    auto satisfied = [&] {
        if (until == Until::Done) return done && done();
        // Delayed work may be due without the scheduler's thread having handed it over yet.
        Scheduler::instance().timeChanged();
        return TaskQueue::allIdle();
    };
    for (;;) {
        auto seen = main->wakeCount();
        if (satisfied()) return true;
        if (until == Until::Done && stopRequested.exchange(false)) return false;
        if (main->runOne()) {
            notifyWorkObservers();
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        main->waitForWake(seen, polls ? std::min(deadline, now + kPollInterval) : deadline);
    }
}

}  // namespace

void RunLoop::run() {
    requireMainThread("run");
    runMain(Until::Done, nullptr, std::chrono::steady_clock::time_point::max());
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    requireMainThread("runUntil");
    if (runMain(Until::Done, done, std::chrono::steady_clock::now() + scaledTimeout(timeout))) return true;
    return done && done();
}

bool RunLoop::runUntilIdle(std::chrono::milliseconds timeout) {
    requireMainThread("runUntilIdle");
    return runMain(Until::Idle, nullptr, std::chrono::steady_clock::now() + scaledTimeout(timeout));
}

bool RunLoop::runUntilSettled(std::chrono::milliseconds stall) {
    requireMainThread("runUntilSettled");
    auto& main = TaskQueue::main();
    TaskQueue::WatchFinishedWork watch;
    auto finished = TaskQueue::finishedCount();
    auto moved = std::chrono::steady_clock::now();
    for (;;) {
        const auto seen = main->wakeCount();
        // Delayed work may be due without the scheduler's thread having handed it over yet.
        Scheduler::instance().timeChanged();
        if (TaskQueue::ownWorkIdle()) return true;
        if (main->runOne()) {
            notifyWorkObservers();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (const auto count = TaskQueue::finishedCount();
            count != finished || OutsideWork::count(OutsideWork::Kind::Transfer) > 0) {
            finished = count;
            moved = now;
        } else if (now - moved >= stall) {
            return false;
        }
        main->waitForWake(seen, now + kPollInterval);
    }
}

void RunLoop::runReady(std::chrono::milliseconds limit) {
    requireMainThread("runReady");
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end && TaskQueue::main()->runOne()) {
        notifyWorkObservers();
    }
}

std::chrono::milliseconds RunLoop::scaledTimeout(std::chrono::milliseconds timeout) {
    static const double scale = [] {
        const char* text = std::getenv("ZKX_TEST_TIMEOUT_SCALE");
        const double value = text ? std::strtod(text, nullptr) : 1.0;
        return value > 1.0 && value <= 100.0 ? value : 1.0;
    }();
    // A wait without a real end stays as it is.
    if (scale == 1.0 || timeout.count() > std::chrono::milliseconds::max().count() / 100) return timeout;
    return std::chrono::duration_cast<std::chrono::milliseconds>(timeout * scale);
}

RunLoop::WorkObservation RunLoop::observeWork(std::function<void()> observer) {
    requireMainThread("observeWork");
    auto entry = std::make_shared<std::function<void()>>(std::move(observer));
    workObservers().push_back(entry);
    return WorkObservation(entry);
}

RunLoop::WorkObservation::~WorkObservation() {
    if (entry_) std::erase(workObservers(), entry_);
}

RunLoop::WorkObservation& RunLoop::WorkObservation::operator=(WorkObservation&& other) noexcept {
    if (this != &other) {
        if (entry_) std::erase(workObservers(), entry_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void RunLoop::stop() {
    stopRequested = true;
    TaskQueue::main()->wake();
}

}  // namespace platform
