/*
 * Keeps a process-wide list of what threads are waiting on outside the application, with a count
 * for each kind, both under one mutex. A mark adds its entry when made and removes it when
 * destroyed; in between, a stream or a pause may also excuse the current queue work through
 * TaskQueue.
 */
#include "platform/runloop/OutsideWork.h"

#include <array>
#include <list>
#include <mutex>

#include "platform/runloop/TaskQueue.h"

namespace platform {

struct OutsideWork::Entry {
    Kind kind;
    std::string subject;
    std::string queue;
    std::chrono::steady_clock::time_point since;
    // Whether the mark took the calling worker's work out of the application's own.
    bool excused = false;
};

namespace {

std::mutex registryMutex;
// Oldest first; entries are removed by the marks that added them.
std::list<OutsideWork::Entry*>& registry() {
    // Never destroyed, so marks that end while the process exits still find the list.
    static auto* entries = new std::list<OutsideWork::Entry*>;
    return *entries;
}
std::array<int, 3> counts{};

std::string withoutQuery(const std::string& subject) {
    // With neither character present the search gives npos, and the whole subject is kept.
    return subject.substr(0, subject.find_first_of("?#"));
}

}  // namespace

OutsideWork::OutsideWork(Kind kind, std::string subject)
    : entry_(
          new Entry{kind, std::move(subject), TaskQueue::currentLabel(), std::chrono::steady_clock::now()}) {
    // The result is remembered because the destructor must resume only work that this mark itself
    // excused. A mark for which the call returns false, such as one nested in another, leaves that
    // state alone.
    if (kind != Kind::Transfer) entry_->excused = TaskQueue::excuseCurrentWork();
    std::lock_guard lock(registryMutex);
    registry().push_back(entry_);
    ++counts[static_cast<std::size_t>(kind)];
}

OutsideWork::~OutsideWork() {
    {
        std::lock_guard lock(registryMutex);
        // Removes by pointer, so marks may end in a different order from the one they began in,
        // and equal subjects are not confused.
        registry().remove(entry_);
        --counts[static_cast<std::size_t>(entry_->kind)];
    }
    if (entry_->excused) TaskQueue::resumeCurrentWork();
    delete entry_;
}

int OutsideWork::count(Kind kind) {
    std::lock_guard lock(registryMutex);
    return counts[static_cast<std::size_t>(kind)];
}

std::vector<std::string> OutsideWork::inProgress() {
    // Ages come from the steady clock, as the start times do, not from the process clock, so they
    // show real waiting even while a VirtualClock stands still.
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    std::lock_guard lock(registryMutex);
    for (const auto* entry : registry()) {
        std::string line;
        switch (entry->kind) {
            case Kind::Transfer:
                line = "a network transfer of " + withoutQuery(entry->subject);
                break;
            case Kind::Stream:
                line = "the stream " + withoutQuery(entry->subject);
                break;
            case Kind::Pause:
                line = "a pause of " + entry->subject + " on the clock";
                break;
        }
        if (!entry->queue.empty()) line += " on " + entry->queue;
        // Whole seconds, cut off rather than rounded: 1.9 s is listed as 1 s.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - entry->since).count();
        line += " for " + std::to_string(seconds) + " s";
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace platform
