#include "ZKXPlayer/RecordingFileName.h"

#include <cstring>
#include <ctime>

namespace ZKX::Player {

namespace {

constexpr size_t kMaximumLength = 1024;

}  // namespace

std::string RecordingFileName::sanitized(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || std::strchr("<>/\\:.", c) != nullptr) continue;
        out += c;
    }
    return out.size() > kMaximumLength ? std::string() : out;
}

std::string RecordingFileName::stem(std::string_view name, std::string_view fallback,
                                    std::chrono::system_clock::time_point time) {
    std::string prefix = sanitized(name);
    if (prefix.empty()) prefix = fallback;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    char date[32] = "";
    if (localtime_r(&seconds, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H-%M-%S", &local);
    return prefix + " - " + date;
}

}  // namespace ZKX::Player
