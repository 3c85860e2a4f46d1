/*
 * Opens an input through the owner's pointer, so that FFmpeg can fill it or clear it on failure.
 */
#include "platform/media/ffmpeg/InputFormatContext.h"

#include "platform/media/ffmpeg/Dictionary.h"

namespace platform::ffmpeg {

int InputFormatContext::openInput(const std::string& url, const AVInputFormat* format,
                                  Dictionary& options) noexcept {
    return avformat_open_input(address(), url.c_str(), format, options.address());
}

}  // namespace platform::ffmpeg
