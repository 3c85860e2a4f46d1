#include "platform/runloop/TaskQueue.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/runloop/RunCatching.h"

namespace platform {
namespace {

// Enough for the few background queries and catalogue updates that run at once.
constexpr int kGlobalThreads = 4;

thread_local const TaskQueue* tlsCurrent = nullptr;

// Work posted and not yet finished, on every queue.
std::atomic<long> outstanding{0};
// The same less the running work that outside work took out of the application's own.
std::atomic<long> ownOutstanding{0};
std::atomic<unsigned long> finished{0};

// A worker thread, while its loop runs: what it runs now, for runningWork().
struct Worker {
    const TaskQueue* queue = nullptr;
    // The start of the running piece of work (steady clock ticks), 0 while none runs.
    std::atomic<std::chrono::steady_clock::rep> since{0};
    // Whether outside work took the running piece out of the application's own.
    std::atomic<bool> excused{false};
};
thread_local Worker* tlsWorker = nullptr;
std::mutex workersMutex;
std::vector<Worker*>& workers() {
    static auto* all = new std::vector<Worker*>;
    return *all;
}

// The run loops waiting for a condition that work on other queues may set.
std::atomic<int> finishedWorkWatchers{0};

}  // namespace

TaskQueue::TaskQueue(std::string label) : label_(std::move(label)) {}

std::shared_ptr<TaskQueue> TaskQueue::createSerial(std::string label) {
    std::shared_ptr<TaskQueue> queue(new TaskQueue(std::move(label)));
    queue->startWorkers(1);
    return queue;
}

const std::shared_ptr<TaskQueue>& TaskQueue::main() {
    // Never destroyed, like the global pool: work may still be posted while the process exits.
    static auto* queue = new std::shared_ptr<TaskQueue>(new TaskQueue("main"));
    return *queue;
}

const std::shared_ptr<TaskQueue>& TaskQueue::global() {
    static auto* queue = [] {
        auto* q = new std::shared_ptr<TaskQueue>(new TaskQueue("global"));
        (*q)->startWorkers(kGlobalThreads);
        return q;
    }();
    return *queue;
}

bool TaskQueue::isMainThread() {
    return ::syscall(SYS_gettid) == ::getpid();
}

std::string TaskQueue::currentLabel() {
    if (tlsCurrent) return tlsCurrent->label_;
    if (isMainThread()) return main()->label_;
    return {};
}

bool TaskQueue::isCurrent() const {
    if (this == main().get()) return isMainThread();
    return tlsCurrent == this;
}

void TaskQueue::startWorkers(int count) {
    for (int i = 0; i < count; ++i) {
        std::thread worker(&TaskQueue::workerLoop, shared_from_this());
        // Thread names are limited to 15 characters; the end of a reverse-domain label says most.
        std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
        pthread_setname_np(worker.native_handle(), name.c_str());
        worker.detach();
    }
}

void TaskQueue::post(Task task) {
    tryPost(task);
}

bool TaskQueue::tryPost(Task& task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        tasks_.push_back(std::move(task));
        ++outstanding;
        ++ownOutstanding;
        ++wakeCount_;
    }
    changed_.notify_one();
    return true;
}

void TaskQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool TaskQueue::allIdle() {
    return outstanding.load() == 0;
}

bool TaskQueue::ownWorkIdle() {
    return ownOutstanding.load() == 0;
}

unsigned long TaskQueue::finishedCount() {
    return finished.load();
}

std::vector<std::string> TaskQueue::runningWork() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    std::lock_guard lock(workersMutex);
    for (const auto* worker : workers()) {
        const auto since = worker->since.load();
        if (since == 0 || worker->excused.load()) continue;
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(
                now - std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since)))
                .count();
        lines.push_back(worker->queue->label_ + " for " + std::to_string(seconds) + " s");
    }
    return lines;
}

bool TaskQueue::excuseCurrentWork() {
    if (!tlsWorker || tlsWorker->since.load() == 0 || tlsWorker->excused.load()) return false;
    tlsWorker->excused = true;
    --ownOutstanding;
    return true;
}

void TaskQueue::resumeCurrentWork() {
    ++ownOutstanding;
    tlsWorker->excused = false;
}

void TaskQueue::runTask(Task& task) {
    if (tlsWorker) tlsWorker->since = std::chrono::steady_clock::now().time_since_epoch().count();
    runCatching(label_.c_str(), task);
    // Destroy what the work captured before it counts as finished.
    task = nullptr;
    if (tlsWorker) tlsWorker->since = 0;
    ++finished;
    --ownOutstanding;
    --outstanding;
}

void TaskQueue::workerLoop(std::shared_ptr<TaskQueue> self) {
    tlsCurrent = self.get();
    Worker worker;
    worker.queue = self.get();
    {
        std::lock_guard lock(workersMutex);
        workers().push_back(&worker);
    }
    tlsWorker = &worker;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(self->mutex_);
            self->changed_.wait(lock, [&] { return !self->tasks_.empty() || self->closed_; });
            if (self->tasks_.empty()) break;
            task = std::move(self->tasks_.front());
            self->tasks_.pop_front();
        }
        self->runTask(task);
        // The run loop may be waiting for this work (runUntilIdle, a predicate it sets).
        if (finishedWorkWatchers.load() > 0) main()->wake();
    }
    {
        std::lock_guard lock(workersMutex);
        std::erase(workers(), &worker);
    }
    tlsWorker = nullptr;
    tlsCurrent = nullptr;
}

bool TaskQueue::runOne() {
    Task task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    runTask(task);
    return true;
}

unsigned long TaskQueue::wakeCount() const {
    std::lock_guard lock(mutex_);
    return wakeCount_;
}

void TaskQueue::waitForWake(unsigned long seen, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    auto woken = [&] { return wakeCount_ != seen; };
    if (until == std::chrono::steady_clock::time_point::max()) {
        changed_.wait(lock, woken);
    } else {
        changed_.wait_until(lock, until, woken);
    }
}

TaskQueue::WatchFinishedWork::WatchFinishedWork() {
    ++finishedWorkWatchers;
}

TaskQueue::WatchFinishedWork::~WatchFinishedWork() {
    --finishedWorkWatchers;
}

void TaskQueue::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakeCount_;
    }
    changed_.notify_all();
}

}  // namespace platform
