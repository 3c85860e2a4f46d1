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

void TaskQueue::runTask(Task& task) {
    runCatching(label_.c_str(), task);
    // Destroy what the work captured before it counts as finished.
    task = nullptr;
    --outstanding;
}

void TaskQueue::workerLoop(std::shared_ptr<TaskQueue> self) {
    tlsCurrent = self.get();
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
