#pragma once
// Captures the console lines written through platform::log for the life of
// the object, and restores standard error afterwards. lines() may be read from
// any thread while other threads log.

#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace zkxtest {

class ScopedConsoleCapture {
public:
    ScopedConsoleCapture() {
        platform::setLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ScopedConsoleCapture() { platform::setLogSinkForTesting(nullptr); }
    ScopedConsoleCapture(const ScopedConsoleCapture&) = delete;
    ScopedConsoleCapture& operator=(const ScopedConsoleCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zkxtest
