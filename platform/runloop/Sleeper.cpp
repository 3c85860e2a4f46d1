/*
 * Blocks a thread on a condition variable until its time is up or another thread sets a flag. With
 * a SystemClock the sleeping thread times the wait itself; with another clock, delayed work on the
 * global queue marks the pause as ended. Both sides meet in a shared State under its mutex, which
 * that work may find already gone.
 */
#include "platform/runloop/Sleeper.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/SystemClock.h"

namespace platform {
namespace {

std::string secondsText(Clock::Duration duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", std::chrono::duration<double>(duration).count());
    return text;
}

}  // namespace

Sleeper::Sleeper() : state_(std::make_shared<State>()) {}

Sleeper::~Sleeper() {
    interrupt();
}

bool Sleeper::sleepFor(Clock::Duration duration) {
    std::unique_lock lock(state_->mutex);
    if (state_->interrupted) return false;
    // An earlier wake() is used up here, but a duration of zero or less returns first and leaves
    // it for the next pause.
    if (duration <= Clock::Duration::zero() || std::exchange(state_->woken, false)) return true;
    // A run stepping a script does not wait for the pause: on its VirtualClock it ends only when
    // the run moves the clock.
    OutsideWork waiting(OutsideWork::Kind::Pause, secondsText(duration));
    const auto clock = Clock::current();
    if (dynamic_cast<const SystemClock*>(clock.get())) {
        state_->changed.wait_until(lock, clock->now() + duration,
                                   [&] { return state_->interrupted || state_->woken; });
        state_->woken = false;
        return !state_->interrupted;
    }
    const std::uint64_t pause = ++state_->pause;
    // The end of the pause is delayed work on the process clock; it holds the state only weakly.
    Cancelable end = Queue::global().after(duration, [weak = std::weak_ptr<State>(state_), pause] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard endLock(state->mutex);
            // If the end of pause 1 runs late, `ended` becomes 1 and pause 2, which waits for 2,
            // sleeps on.
            if (state->ended < pause) state->ended = pause;
        }
        state->changed.notify_all();
    });
    state_->changed.wait(lock,
                         [&] { return state_->interrupted || state_->woken || state_->ended >= pause; });
    // A pause whose end was reached counts as completed even if interrupt() came too: with `pause`
    // and `ended` both 3 the answer is true.
    const bool interrupted = state_->interrupted && state_->ended < pause;
    state_->woken = false;
    lock.unlock();
    end.cancel();
    return !interrupted;
}

void Sleeper::interrupt() {
    {
        std::lock_guard lock(state_->mutex);
        state_->interrupted = true;
    }
    state_->changed.notify_all();
}

void Sleeper::resume() {
    std::lock_guard lock(state_->mutex);
    state_->interrupted = false;
}

void Sleeper::wake() {
    {
        std::lock_guard lock(state_->mutex);
        state_->woken = true;
    }
    state_->changed.notify_all();
}

}  // namespace platform
