/*
 * Hands non-negative results back unchanged, so an FFmpeg call can be wrapped where its value is
 * used.
 */
#include "ZKXPlayer/FFmpegCheck.h"

#include "platform/media/ffmpeg/FFmpegError.h"

namespace ZKX {

int checkFFmpegResult(int result, ExceptionDomain domain, int code) {
    if (result < 0) throw Exception(domain, code, platform::ffmpeg::FFmpegError::text(result));
    return result;
}

}  // namespace ZKX
