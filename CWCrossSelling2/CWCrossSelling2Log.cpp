/*
 * Turns a printf-style call into one finished line and hands it to the notification centre's
 * observers first, then to the debug trace. An atomic switch is tested before any formatting, so a
 * disabled log costs little more than that test.
 */
#include "CWCrossSelling2/CWCrossSelling2Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Log.h"
#include "platform/notifications/NotificationCenter.h"

namespace {

std::atomic<bool> logEnabled{false};

// Measures on a copy of the argument list, because vsnprintf uses up a va_list and the second pass
// needs it unread. A formatting error and an empty result both give an empty text.
std::string formatted(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int size = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Logged addresses read better with their escaped blanks shown as blanks.
std::string withBlanksUnescaped(std::string_view text) {
    constexpr std::string_view kEscapedBlank = "%20";
    std::string unescaped;
    unescaped.reserve(text.size());
    // "a%20b%20c" appends "a " and "b " here; the remaining "c" is added after the loop.
    for (auto at = text.find(kEscapedBlank); at != std::string_view::npos; at = text.find(kEscapedBlank)) {
        unescaped.append(text.substr(0, at)).append(" ");
        text.remove_prefix(at + kEscapedBlank.size());
    }
    return unescaped.append(text);
}

}  // namespace

void CWCrossSelling2Log::setEnabled(bool enabled) noexcept {
    logEnabled = enabled;
}

bool CWCrossSelling2Log::isEnabled() noexcept {
    return logEnabled;
}

void CWCrossSelling2Log::write(const char* function, const char* file, int line, const char* format, ...) {
    if (!isEnabled()) return;
    std::string_view fileName = file;
    if (auto slash = fileName.rfind('/'); slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    std::string text =
        std::string(function) + " [" + std::string(fileName) + ":" + std::to_string(line) + "] ";
    va_list args;
    va_start(args, format);
    text += formatted(format, args);
    va_end(args);
    text = withBlanksUnescaped(text);
    platform::NotificationCenter::defaultCenter().post(kLogEventNotification, {{"message", text}});
    // The text goes in as an argument, not as the format, because it may itself contain percent
    // signs.
    platform::logDebug("%s", text.c_str());
}
