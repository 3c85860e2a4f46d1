#pragma once
// Calls fn() and logs any exception it throws instead of letting it escape: used at every thread
// entry point of the platform layer (queue workers, timers, notification delivery). `context` names
// the caller in the log line. Thread-safe; never throws.

#include <exception>
#include <utility>

#include "platform/Log.h"

namespace platform {

template <class F>
void runCatching(const char* context, F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (const std::exception& e) {
        log("%s: uncaught exception: %s", context, e.what());
    } catch (...) {
        log("%s: uncaught exception of unknown type", context);
    }
}

}  // namespace platform
