#pragma once
// Owns a libswresample SwrContext (swr_free); swr_alloc_set_opts2 allocates
// into address(). Move-only; one thread at a time. Nothing here throws.

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace platform::ffmpeg {

using ResampleContext = Handle<SwrContext, &swr_free>;

}  // namespace platform::ffmpeg
