/*
 * Formats a message, escapes it and writes it as one line, to the sink when one is set and
 * otherwise to stderr. The level is an atomic compared before any formatting, so a filtered call
 * takes no lock. The mutex covers both the sink and the write.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& sink() {
    static LogSink s;
    return s;
}

std::atomic<LogLevel>& lowestLevel() {
    // The environment is read once, on first use; setLogLevel() then overrides the result.
    static std::atomic<LogLevel> level = [] {
        const char* asked = std::getenv("ZKX_LOG");
        return asked && std::strcmp(asked, "debug") == 0 ? LogLevel::Debug : LogLevel::Warning;
    }();
    return level;
}

}  // namespace

void logv(LogLevel level, const char* format, va_list args) {
    if (level < lowestLevel().load(std::memory_order_relaxed)) return;
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy and args stays valid for the second pass.
    // "abc" measures 3 and needs 4 bytes, with the final NUL.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0) return;
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    std::string line(buffer.data(), static_cast<size_t>(size));
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // Log lines carry outside texts (addresses, titles, server messages).
    line = printableText(line);

    std::lock_guard lock(sinkMutex());
    if (sink()) {
        // Runs with the mutex held, which is not recursive: a sink must not log or replace the
        // sink itself.
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Warning, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Debug, format, args);
    va_end(args);
}

void setLogLevel(LogLevel lowest) {
    lowestLevel().store(lowest);
}

LogLevel logLevel() {
    return lowestLevel().load();
}

void setLogSinkForTesting(LogSink s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace platform
