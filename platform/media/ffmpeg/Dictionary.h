#pragma once
// Owns an AVDictionary (av_dict_free): the options handed to an FFmpeg open,
// and what the open left unused. Move-only; one thread at a time. set()
// throws FFmpegError.

#include <string>

#include "platform/media/ffmpeg/Handle.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace platform::ffmpeg {

class Dictionary : public Handle<AVDictionary, &av_dict_free> {
public:
    using Handle::Handle;

    void set(const std::string& key, const std::string& value);
    // The value under `key`, or "" when absent.
    std::string value(const std::string& key) const;
    int count() const noexcept { return av_dict_count(get()); }
};

}  // namespace platform::ffmpeg
