#pragma once
// Owns an AVFormatContext opened for input, closed with avformat_close_input
// (also right for a context that was allocated and never opened). Move-only.
// FFmpeg's results are answered as they are (0 or more is success), for the
// caller to turn into its own errors; nothing here throws.
//
// Threads: one thread at a time, except that FFmpeg may call the context's
// interrupt callback on the thread of a blocked call.

#include <string>

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::ffmpeg {

class Dictionary;

class InputFormatContext : public Handle<AVFormatContext, &avformat_close_input> {
public:
    using Handle::Handle;

    // A new context (avformat_alloc_context); empty when FFmpeg has no memory.
    static InputFormatContext allocate() noexcept { return InputFormatContext(avformat_alloc_context()); }

    // avformat_open_input with `options` (entries it did not use stay in
    // them), probing the format unless `format` is given. On failure FFmpeg
    // frees the context (not an I/O context given to it) and this owner is
    // empty.
    int openInput(const std::string& url, const AVInputFormat* format, Dictionary& options) noexcept;
    // avformat_find_stream_info without per-stream options.
    int findStreamInfo() noexcept { return avformat_find_stream_info(get(), nullptr); }
};

}  // namespace platform::ffmpeg
