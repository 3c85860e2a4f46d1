/*
 * Turns the negative results of FFmpeg calls into exceptions.
 */
#include "platform/media/ffmpeg/FFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::ffmpeg {

FFmpegError::FFmpegError(int code, std::string call)
    : std::runtime_error(call + ": " + text(code)), code_(code), call_(std::move(call)) {}

std::string FFmpegError::text(int code) {
    char buffer[64] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

int FFmpegError::check(int result, const char* call) {
    // Counts and other positive results pass through, so a call can be wrapped where its value is
    // used.
    if (result < 0) throw FFmpegError(result, call);
    return result;
}

}  // namespace platform::ffmpeg
