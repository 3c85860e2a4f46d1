#pragma once
// Owns an AVIOContext opened with avio_open2 (closed with avio_closep): the
// connection of an input whose format context is given it as its I/O, so that
// the server's answer (its content type) is known before the format is chosen.
// Move-only. Nothing here throws but the option readers (std::bad_alloc).
//
// Threads: one thread at a time, except that FFmpeg may call the interrupt
// callback on the thread of a blocked call.

#include <string>

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavformat/avio.h>
}

namespace platform::ffmpeg {

class Dictionary;

class IOContext : public Handle<AVIOContext, &avio_closep> {
public:
    using Handle::Handle;

    // avio_open2 for reading with `interrupt` and `options` (entries it did
    // not use stay in them); the result as FFmpeg gives it.
    int open(const std::string& url, const AVIOInterruptCB& interrupt, Dictionary& options) noexcept;

    // The content type the server answered with ("" when none).
    std::string mimeType() const;
    // The object under this connection (its protocol) that holds option
    // `name`, so that a value read again and again ("icy_metadata_packet", on
    // every packet) needs no search; null when there is none (no connection,
    // or a protocol without that option).
    void* optionHolder(const char* name) const noexcept;
    // The text value of option `name` of `holder` itself; "" when there is none.
    static std::string optionText(void* holder, const char* name);
    // True when the input can be read from any position (a file with a known
    // size), false for a live stream.
    bool isSeekable() const noexcept;
};

}  // namespace platform::ffmpeg
