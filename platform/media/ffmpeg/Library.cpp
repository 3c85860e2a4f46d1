/*
 * Prepares FFmpeg once per process and routes its log. A line goes to the console if the level
 * allows it, and to the innermost ScopedErrorLine of the logging thread if it is an error; the two
 * choices are independent, so errors are captured even while the console is quiet.
 */
#include "platform/media/ffmpeg/Library.h"

#include <cstdarg>
#include <string>

#include "platform/Log.h"
#include "platform/media/ffmpeg/Loader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace platform::ffmpeg {
namespace {

thread_local Library::ScopedErrorLine* tlsErrorLine = nullptr;

}  // namespace

// FFmpeg writes a line in several calls; each thread gathers its own pieces
// until the line ends.
void Library::logCallback(void* object, int level, const char* format, va_list args) {
    // Lower levels are more severe. At AV_LOG_QUIET an error is not shown, yet it is still
    // assembled when a capture is active.
    const bool shown = level <= av_log_get_level();
    const bool kept = level <= AV_LOG_ERROR && tlsErrorLine;
    if (!shown && !kept) return;
    thread_local std::string pending;
    // Carried between calls: FFmpeg sets it when a piece ends a line, so that only the next line's
    // start gets a prefix.
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(object, level, format, args, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (!pending.empty() && pending.back() == '\n') {
        if (shown) platform::log("ffmpeg: %s", pending.c_str());
        // Cuts the line end: "Failed\r\n" has its last other character at 5, so 6 are kept. For a
        // bare line end npos + 1 wraps to 0 and the text is empty.
        if (kept) tlsErrorLine->last_ = pending.substr(0, pending.find_last_not_of("\r\n") + 1);
        pending.clear();
    }
}

// Takes over from an enclosing capture, which gets no lines until this one ends; captures must
// therefore end in reverse order.
Library::ScopedErrorLine::ScopedErrorLine() : previous_(tlsErrorLine) {
    tlsErrorLine = this;
}

Library::ScopedErrorLine::~ScopedErrorLine() {
    tlsErrorLine = previous_;
}

const std::string& Library::load() {
    // Initialising a static local runs once, with other threads waiting for it. The reference
    // leads to the string that loadLibraries keeps for the whole process.
    static const std::string& failure = []() -> const std::string& {
        const std::string& error = loadLibraries();
        if (error.empty()) {
            // Only after a successful load, since each of these calls aborts the process before
            // it.
            av_log_set_level(AV_LOG_QUIET);
            av_log_set_callback(&Library::logCallback);
            avformat_network_init();
        } else {
            platform::log("%s", error.c_str());
        }
        return error;
    }();
    return failure;
}

void Library::setVerboseLog(bool verbose) noexcept {
    av_log_set_level(verbose ? AV_LOG_INFO : AV_LOG_QUIET);
}

}  // namespace platform::ffmpeg
