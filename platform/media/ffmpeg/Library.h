#pragma once
// Process-wide set-up of FFmpeg: its network layer, initialised once before
// the first open, and its log, routed into the console log (platform::log)
// and quiet unless a verbose player asks for it. Thread-safe; nothing throws.

namespace ZKX::FFmpeg {

class Library {
public:
    // Initialises the network layer (HTTP, HTTPS, MMS, RTSP, TLS) and installs
    // the log route; later calls do nothing.
    static void initializeOnce() noexcept;

    // With `verbose`, FFmpeg's informational lines reach the console; without,
    // FFmpeg writes nothing. Process-wide.
    static void setVerboseLog(bool verbose) noexcept;
};

}  // namespace ZKX::FFmpeg
