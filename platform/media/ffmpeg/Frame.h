#pragma once
// Owns an AVFrame (av_frame_free). Move-only; one thread at a time. Nothing
// here throws.

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace platform::ffmpeg {

class Frame : public Handle<AVFrame, &av_frame_free> {
public:
    using Handle::Handle;

    // av_frame_alloc; empty when FFmpeg has no memory.
    static Frame allocate() noexcept { return Frame(av_frame_alloc()); }

    // Drops the frame's data so that it can be reused (av_frame_unref).
    void unref() noexcept {
        if (get()) av_frame_unref(get());
    }
};

}  // namespace platform::ffmpeg
