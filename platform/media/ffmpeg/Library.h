#pragma once
// Process-wide set-up of FFmpeg: its libraries, opened when the first
// playback needs them (Loader.h), its network layer, initialised once before
// the first open, and its log, routed into the console log (platform::log)
// and quiet unless a verbose player asks for it. Thread-safe; nothing throws
// but std::bad_alloc.

#include <cstdarg>
#include <string>

namespace platform::ffmpeg {

class Library {
public:
    // While alive, keeps the last error line FFmpeg logs on this thread,
    // however quiet its log: the detail that its error codes leave out
    // ("Failed to resolve hostname ...", a TLS library's complaint about a
    // certificate). Lives on one thread; captures nest.
    class ScopedErrorLine {
    public:
        ScopedErrorLine();
        ~ScopedErrorLine();
        ScopedErrorLine(const ScopedErrorLine&) = delete;
        ScopedErrorLine& operator=(const ScopedErrorLine&) = delete;

        // Without its line end; empty while FFmpeg logged no error.
        const std::string& last() const noexcept { return last_; }

    private:
        friend class Library;
        ScopedErrorLine* previous_;
        std::string last_;
    };

    // Opens FFmpeg's libraries, initialises the network layer (HTTP, HTTPS,
    // MMS, RTSP, TLS) and installs the log route; called where playback starts,
    // before any other FFmpeg call. The first call does the work (about a
    // tenth of a second), the others wait for it and give its answer: empty
    // once FFmpeg is ready, else why it could not be loaded ("FFmpeg could not
    // be loaded: ..."), which the open reports as its failure.
    static const std::string& load();

    // With `verbose`, FFmpeg's informational lines reach the console; without,
    // FFmpeg writes nothing. Process-wide; only after a successful load().
    static void setVerboseLog(bool verbose) noexcept;

private:
    static void logCallback(void* object, int level, const char* format, va_list args);
};

}  // namespace platform::ffmpeg
