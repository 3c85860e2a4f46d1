/*
 * Makes file names for recordings out of a station name and a time. stem cleans the name through
 * sanitized and joins it to the text from dateText; uniqueStem takes a finished prefix and date,
 * shortens the prefix and tries numbers until the directory has no such name. It only looks at the
 * directory and creates nothing there.
 */
#include "ZKXPlayer/RecordingFileName.h"

#include <cstring>
#include <ctime>
#include <system_error>

namespace ZKX::Player {

namespace {

constexpr std::string_view kExtension = ".mp3";
constexpr int kMaximumSuffix = 100000;

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits tell them from ASCII and
// from lead bytes.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// `text` cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string_view cutAtCharacter(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte left out; if it continues a character, the cut moves back to
    // that character's lead byte. "aé" is 61 C3 A9, so a limit of 2 gives "a".
    size_t end = bytes;
    while (end > 0 && isContinuationByte(text[end])) --end;
    return text.substr(0, end);
}

// Whether anything, a dangling link included, has the name `name` in `directory`.
bool taken(const std::filesystem::path& directory, const std::string& name) {
    // With an error code nothing is thrown, and a failure other than absence gives a type that is
    // not not_found, so a name that can't be examined counts as taken.
    std::error_code error;
    return std::filesystem::symlink_status(directory / name, error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

std::optional<std::string> RecordingFileName::sanitized(std::string_view name) {
    std::string out;
    size_t characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || std::strchr("<>/\\:.", c) != nullptr) continue;
        out += c;
        // Counts a character once, at its first byte, so "é" adds one although it takes two bytes.
        if (!isContinuationByte(c)) ++characters;
    }
    if (out.empty() || characters > kMaximumNameCharacters) return std::nullopt;
    return out;
}

std::string RecordingFileName::dateText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    char date[32] = "";
    // If the conversion to local time fails, the date stays empty.
    if (localtime_r(&seconds, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H-%M-%S", &local);
    return date;
}

std::string RecordingFileName::stem(std::string_view name, std::string_view fallback,
                                    std::chrono::system_clock::time_point time) {
    return sanitized(name).value_or(std::string(fallback)) + " - " + dateText(time);
}

std::string RecordingFileName::uniqueStem(const std::filesystem::path& directory, std::string_view prefix,
                                          std::string_view date) {
    const std::string ending = " - " + std::string(date);
    std::string stem;
    for (int number = 1; number <= kMaximumSuffix; ++number) {
        const std::string suffix = number == 1 ? "" : " (" + std::to_string(number) + ")";
        // The date and its separator take 22 bytes and the extension 4, which leaves 229 for the
        // prefix; with " (2)" it is 225. The room is worked out again for each number because the
        // suffix grows.
        const size_t fixed = ending.size() + suffix.size() + kExtension.size();
        const size_t room = fixed < kMaximumFileNameBytes ? kMaximumFileNameBytes - fixed : 0;
        stem = std::string(cutAtCharacter(prefix, room)) + ending + suffix;
        if (!taken(directory, stem + std::string(kExtension))) break;
    }
    return stem;
}

}  // namespace ZKX::Player
