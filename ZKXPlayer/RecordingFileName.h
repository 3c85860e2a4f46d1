#pragma once
// File-name stems for recordings: a cleaned name, " - ", and the local date
// and time ("Radio One - 2026-12-13 18-05-09"), so that recordings of one
// station sort by time and the name never leaves the recording directory.
//
// Pure functions but for the clock and the time zone: any thread; nothing
// throws but std::bad_alloc.

#include <chrono>
#include <string>
#include <string_view>

namespace ZKX::Player {

class RecordingFileName {
public:
    // `name` without "<", ">", "/", "\", ":", "." and control characters; empty
    // when the result is longer than 1024 bytes.
    static std::string sanitized(std::string_view name);
    // The cleaned `name` (or `fallback` when nothing is left of it), " - " and
    // `time` as local "yyyy-MM-dd HH-mm-ss".
    static std::string stem(std::string_view name, std::string_view fallback,
                            std::chrono::system_clock::time_point time);
};

}  // namespace ZKX::Player
