#pragma once
// A cancellable handle: work wrapped by it runs only while it has not been cancelled, and cancel()
// returns only once no wrapped call is running on another thread. An owner keeps one for work it
// posts that refers to itself, and cancels it in its destructor, so that the work never outlives it:
//
//     class Refresher {
//         ~Refresher() { pending_.cancel(); }
//         void refreshLater() { queue_.async(pending_.wrap([this] { refresh(); })); }
//         platform::Cancelable pending_;
//     };
//
// Queue::after() returns one for its delayed call. Copies share one state: cancelling any copy
// cancels them all. A Cancelable never cancels by itself when destroyed.
//
// Thread-safe: any thread may wrap, run, cancel and query. cancel() called from inside a wrapped
// call (on the same thread) does not wait for that call. Never cancel while holding a lock that a
// running wrapped call needs, or from a thread that such a call is waiting for: cancel() would wait
// forever. Nothing here throws except std::bad_alloc.

#include <memory>
#include <utility>

namespace platform {

class Cancelable {
public:
    Cancelable();

    // After it returns, no wrapped call starts; a call running on another thread has returned.
    void cancel() noexcept;
    bool isCancelled() const noexcept;

    // A callable that calls fn(args...) unless this handle has been cancelled. Results are discarded.
    template <class F>
    auto wrap(F fn) const {
        return [state = state_, fn = std::move(fn)](auto&&... args) mutable {
            Scope scope(state);
            if (scope) fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Marks one call as running for the life of the scope, unless the handle is already cancelled
    // (then the scope converts to false and the caller must not call). Building block for guarded
    // callbacks (timers, notification observers).
    class Scope {
    public:
        explicit Scope(const Cancelable& handle) : Scope(handle.state_) {}
        ~Scope();
        explicit operator bool() const noexcept { return entered_; }

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class Cancelable;
        struct State;
        explicit Scope(const std::shared_ptr<State>& state);
        std::shared_ptr<State> state_;
        bool entered_ = false;
    };

private:
    std::shared_ptr<Scope::State> state_;
};

}  // namespace platform
