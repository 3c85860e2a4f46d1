#pragma once
// Owns an AVCodecContext (avcodec_free_context). Move-only; one thread at a
// time. Nothing here throws.

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::ffmpeg {

class CodecContext : public Handle<AVCodecContext, &avcodec_free_context> {
public:
    using Handle::Handle;

    // avcodec_alloc_context3; empty when FFmpeg has no memory.
    static CodecContext allocate(const AVCodec* codec) noexcept {
        return CodecContext(avcodec_alloc_context3(codec));
    }
};

}  // namespace platform::ffmpeg
