/*
 * Turns a status code of the audio units into readable text, which check() logs, and into an
 * exception that carries the code beside the operation's name.
 */
#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"

#include <cstdint>

#include "platform/Log.h"

ZKXAudioUnitError::ZKXAudioUnitError(const std::string& operation, platform::audio::Status status)
    : std::runtime_error(operation), status_(status) {}

std::string ZKXAudioUnitError::statusText(platform::audio::Status status) {
    const auto bits = static_cast<uint32_t>(status);
    char chars[4];
    bool printable = true;
    for (int i = 0; i < 4; ++i) {
        // The highest byte comes first, so 0x666D743F reads 'fmt?'. The status -50 is 0xFFFFFFCE,
        // whose first byte is not printable, so it is given as a number.
        chars[i] = static_cast<char>((bits >> (24 - 8 * i)) & 0xff);
        printable = printable && chars[i] >= 0x20 && chars[i] < 0x7f;
    }
    if (printable) return "'" + std::string(chars, 4) + "'";
    return std::to_string(status);
}

bool ZKXAudioUnitError::check(platform::audio::Status status, const char* operation) noexcept {
    if (status == platform::audio::kNoError) return true;
    try {
        platform::log("Error: %s (%s)", operation, statusText(status).c_str());
    } catch (...) {
        // Out of memory while reporting: the failure itself is still answered.
    }
    return false;
}
