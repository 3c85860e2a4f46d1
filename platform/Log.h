#pragma once
// Plain console logging, the system's only kind: one line per call on standard
// error, printf-style with the code's own format strings, control characters
// shown escaped (platform/text/Utf8.h: printableText).
//
// Two levels. log() is for what a person running the program should read: a
// warning, a failure, a refusal they can act on. logDebug() is the trace of
// what the program does (an ad object restarting, a notification scheduled, an
// image refused), written only when asked for: ZKX_LOG=debug in the
// environment, or setLogLevel(LogLevel::Debug) (a tool's --verbose).
//
// Never pass a secret (tokens, passwords) to it. Thread-safe.

#include <cstdarg>
#include <functional>
#include <string>

namespace platform {

enum class LogLevel { Debug, Warning };

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(LogLevel level, const char* format, va_list args);

// The lowest level written. At start: Debug when the environment's ZKX_LOG is
// "debug", Warning otherwise.
void setLogLevel(LogLevel lowest);
LogLevel logLevel();

// Tests capture the console through a scoped sink (it gets the lines the level
// lets through); nullptr restores stderr.
using LogSink = std::function<void(const std::string& line)>;
void setLogSinkForTesting(LogSink sink);

}  // namespace platform
