#pragma once
// A run-loop timer: calls back on a queue once, or repeatedly, after an interval measured by the
// process clock (Clock::current()). Scheduled when constructed; the first call comes one interval
// later.
//
// A repeating timer keeps to its schedule: firings are due at start + n * interval. When it is late
// by several periods (a busy queue, a VirtualClock moved in one step), it fires once and the next
// firing is the next one due on the original schedule; missed firings are not made up.
//
// invalidate(), the destructor and move-assignment stop the timer: after they return the callback
// does not start again, and a call running on another thread has returned (so a member timer never
// calls back into a destroyed owner). Stopping from inside the callback does not wait for it. Never
// stop a timer while holding a lock its callback needs. A one-shot timer is invalid once it fired.
//
// A Timer object is used from one thread at a time (normally its owner's queue); the callback runs on
// the timer's queue. An exception from the callback is logged and swallowed; a repeating timer goes
// on. The constructor throws std::invalid_argument for a repeating timer with an interval that is
// not positive.

#include <functional>
#include <memory>

#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"

namespace platform {

class Timer {
public:
    enum class Repeat { Once, Repeating };

    // An invalid timer, for members set later.
    Timer() = default;
    Timer(Queue queue, Clock::Duration interval, Repeat repeat, std::function<void()> callback);
    ~Timer();

    Timer(Timer&& other) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate() noexcept;
    bool isValid() const noexcept;

private:
    struct State;
    static void arm(const std::shared_ptr<State>& state);
    static void fire(const std::weak_ptr<State>& weakState);

    std::shared_ptr<State> state_;
};

}  // namespace platform
