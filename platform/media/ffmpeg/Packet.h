#pragma once
// Owns an AVPacket (av_packet_free). Move-only; one thread at a time. Nothing
// here throws.

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace platform::ffmpeg {

class Packet : public Handle<AVPacket, &av_packet_free> {
public:
    using Handle::Handle;

    // av_packet_alloc; empty when FFmpeg has no memory.
    static Packet allocate() noexcept { return Packet(av_packet_alloc()); }

    // Drops the packet's data so that it can be reused (av_packet_unref).
    void unref() noexcept {
        if (get()) av_packet_unref(get());
    }
};

}  // namespace platform::ffmpeg
