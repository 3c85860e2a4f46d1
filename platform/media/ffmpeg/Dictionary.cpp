/*
 * Sets and reads single entries of an FFmpeg option dictionary, whose keys match without regard to
 * case.
 */
#include "platform/media/ffmpeg/Dictionary.h"

#include "platform/media/ffmpeg/FFmpegError.h"

namespace platform::ffmpeg {

void Dictionary::set(const std::string& key, const std::string& value) {
    // Goes through address() because FFmpeg allocates the dictionary with its first entry. Flags
    // of 0 replace an existing value.
    FFmpegError::check(av_dict_set(address(), key.c_str(), value.c_str(), 0), "av_dict_set");
}

std::string Dictionary::value(const std::string& key) const {
    const AVDictionaryEntry* entry = av_dict_get(get(), key.c_str(), nullptr, 0);
    return entry && entry->value ? entry->value : "";
}

}  // namespace platform::ffmpeg
