#pragma once
// The error of a failed FFmpeg call: the AVERROR code and the name of the call,
// with FFmpeg's description of the code as the message. A plain value; any
// thread. Nothing here throws but the constructor (std::bad_alloc).

#include <stdexcept>
#include <string>

namespace platform::ffmpeg {

class FFmpegError : public std::runtime_error {
public:
    FFmpegError(int code, std::string call);

    int code() const noexcept { return code_; }
    const std::string& call() const noexcept { return call_; }

    // FFmpeg's description of `code` (av_strerror into a 64-byte buffer).
    static std::string text(int code);

    // `result` when it is 0 or more; throws FFmpegError(result, call) otherwise.
    static int check(int result, const char* call);

private:
    int code_;
    std::string call_;
};

}  // namespace platform::ffmpeg
