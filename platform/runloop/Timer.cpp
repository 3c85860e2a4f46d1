#include "platform/runloop/Timer.h"

#include <stdexcept>

#include "platform/runloop/RunCatching.h"
#include "platform/runloop/Scheduler.h"

namespace platform {

struct Timer::State {
    Queue queue;
    Clock::Duration interval;
    Repeat repeat;
    std::function<void()> callback;
    Cancelable guard;
    // The deadline of the next firing; written before arming, then only by the firing itself.
    Clock::TimePoint deadline;
};

Timer::Timer(Queue queue, Clock::Duration interval, Repeat repeat, std::function<void()> callback) {
    if (repeat == Repeat::Repeating && interval <= Clock::Duration::zero()) {
        throw std::invalid_argument("Timer: a repeating timer needs a positive interval");
    }
    state_ = std::make_shared<State>(State{std::move(queue), interval, repeat, std::move(callback), {}, {}});
    state_->deadline = Clock::current()->now() + interval;
    arm(state_);
}

Timer::~Timer() {
    invalidate();
}

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        invalidate();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Timer::invalidate() noexcept {
    if (state_) state_->guard.cancel();
}

bool Timer::isValid() const noexcept {
    return state_ && !state_->guard.isCancelled();
}

void Timer::arm(const std::shared_ptr<State>& state) {
    // The scheduled work holds the state weakly: a stopped timer's captures go with the Timer.
    Scheduler::instance().schedule(state->queue.core_, state->deadline,
                                   [weak = std::weak_ptr<State>(state)] { fire(weak); });
}

void Timer::fire(const std::weak_ptr<State>& weakState) {
    auto state = weakState.lock();
    if (!state) return;
    Cancelable::Scope scope(state->guard);
    if (!scope) return;
    if (state->repeat == Repeat::Once) {
        // Invalid from now on; cancelling from the running call does not wait for it.
        state->guard.cancel();
        runCatching("timer", state->callback);
        return;
    }
    runCatching("timer", state->callback);
    auto now = Clock::current()->now();
    auto next = state->deadline + state->interval;
    if (next <= now) next += (now - next) / state->interval * state->interval + state->interval;
    state->deadline = next;
    if (!state->guard.isCancelled()) arm(state);
}

}  // namespace platform
