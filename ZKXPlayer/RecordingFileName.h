#pragma once
// File names for recordings: a cleaned name, " - ", the local date and time
// ("Radio One - 2026-12-13 18-05-09.mp3"), so that recordings of one station
// sort by time and the name never leaves the recording directory. The name
// part is cut (at a UTF-8 character boundary) so that the whole file name
// fits in the 255 bytes file systems allow, and " (2)", " (3)" ... come before
// ".mp3" when a file of that name exists already, so that two recordings in
// the same second never share a file.
//
// Pure functions but for the clock, the time zone and, for uniqueStem, the
// directory's contents: any thread; nothing throws but std::bad_alloc.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ZKX::Player {

class RecordingFileName {
public:
    static constexpr size_t kMaximumFileNameBytes = 255;
    static constexpr size_t kMaximumNameCharacters = 1024;

    // `name` without "<", ">", "/", "\", ":", "." and control characters;
    // none when nothing is left or when more than kMaximumNameCharacters
    // characters are.
    static std::optional<std::string> sanitized(std::string_view name);
    // `time` as local "yyyy-MM-dd HH-mm-ss".
    static std::string dateText(std::chrono::system_clock::time_point time);
    // The cleaned `name` (or `fallback` when nothing is left of it), " - " and
    // the date of `time`.
    static std::string stem(std::string_view name, std::string_view fallback,
                            std::chrono::system_clock::time_point time);
    // The stem of a new file "<stem>.mp3" in `directory`: "<prefix> - <date>"
    // with `prefix` cut to fit the file name's bytes, and " (n)" added when the
    // name is taken. `prefix` is used as given.
    static std::string uniqueStem(const std::filesystem::path& directory, std::string_view prefix,
                                  std::string_view date);
};

}  // namespace ZKX::Player
