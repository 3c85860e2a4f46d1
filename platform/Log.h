#pragma once
// Plain console logging, the system's only kind: one line per call on standard
// error, printf-style with the code's own format strings, control characters
// shown escaped (platform/text/Utf8.h: printableText). There are no levels.
// Never pass a secret (tokens, passwords) to it. Thread-safe.

#include <cstdarg>
#include <functional>
#include <string>

namespace platform {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// Tests capture the console through a scoped sink; nullptr restores stderr.
using LogSink = std::function<void(const std::string& line)>;
void setLogSinkForTesting(LogSink sink);

}  // namespace platform
