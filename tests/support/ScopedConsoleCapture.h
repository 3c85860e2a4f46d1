#pragma once
// Captures the console lines written through platform::log and
// platform::logDebug (every level) for the life of the object, and restores
// standard error and the log level afterwards. lines() may be read from any
// thread while other threads log.

#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace zkxtest {

class ScopedConsoleCapture {
public:
    ScopedConsoleCapture() : level_(platform::logLevel()) {
        platform::setLogLevel(platform::LogLevel::Debug);
        platform::setLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ScopedConsoleCapture() {
        platform::setLogSinkForTesting(nullptr);
        platform::setLogLevel(level_);
    }
    ScopedConsoleCapture(const ScopedConsoleCapture&) = delete;
    ScopedConsoleCapture& operator=(const ScopedConsoleCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    const platform::LogLevel level_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zkxtest
