/*
 * Keeps a cancelled flag and a list of running calls in one state that copies of a handle and
 * their scopes share. A scope enters its thread in the list unless the flag is set, and cancel()
 * sets the flag, then waits for other threads' entries to go.
 */
#include "platform/runloop/Cancelable.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct Cancelable::Scope::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
    // One entry per running call; a thread appears more than once when calls nest.
    std::vector<std::thread::id> running;
};

Cancelable::Cancelable() : state_(std::make_shared<Scope::State>()) {}

void Cancelable::cancel() noexcept {
    auto self = std::this_thread::get_id();
    std::unique_lock lock(state_->mutex);
    state_->cancelled = true;
    // Entries of the calling thread don't count: waiting for them from inside a wrapped call would
    // never end.
    state_->changed.wait(lock, [&] {
        return std::all_of(state_->running.begin(), state_->running.end(),
                           [&](std::thread::id id) { return id == self; });
    });
}

bool Cancelable::isCancelled() const noexcept {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

Cancelable::Scope::Scope(const std::shared_ptr<State>& state) : state_(state) {
    std::lock_guard lock(state_->mutex);
    // Checked under the same lock as the entry is added, so cancel() either sees this call or
    // stops it.
    if (state_->cancelled) return;
    state_->running.push_back(std::this_thread::get_id());
    entered_ = true;
}

Cancelable::Scope::~Scope() {
    if (!entered_) return;
    {
        std::lock_guard lock(state_->mutex);
        auto& running = state_->running;
        running.erase(std::find(running.begin(), running.end(), std::this_thread::get_id()));
    }
    state_->changed.notify_all();
}

}  // namespace platform
