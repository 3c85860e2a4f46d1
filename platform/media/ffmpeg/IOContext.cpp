/*
 * Opens a connection for reading and reads text options from the protocol object beneath it.
 */
#include "platform/media/ffmpeg/IOContext.h"

#include "platform/media/ffmpeg/Dictionary.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace platform::ffmpeg {

int IOContext::open(const std::string& url, const AVIOInterruptCB& interrupt, Dictionary& options) noexcept {
    // Closes an earlier connection first; avio_open2 would overwrite the pointer and leak it.
    reset();
    return avio_open2(address(), url.c_str(), AVIO_FLAG_READ, &interrupt, options.address());
}

std::string IOContext::mimeType() const {
    return optionText(optionHolder("mime_type"), "mime_type");
}

void* IOContext::optionHolder(const char* name) const noexcept {
    if (!get()) return nullptr;
    void* holder = nullptr;
    // The search descends from the connection into its child objects and stores the one that has
    // the option. That object belongs to the connection, so the pointer is of no use once this is
    // closed or reopened.
    if (!av_opt_find2(get(), name, nullptr, 0, AV_OPT_SEARCH_CHILDREN, &holder)) return nullptr;
    return holder;
}

std::string IOContext::optionText(void* holder, const char* name) {
    if (!holder) return {};
    uint8_t* value = nullptr;
    if (av_opt_get(holder, name, 0, &value) < 0 || !value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    // av_opt_get allocates the text for the caller, so it is freed once copied.
    av_free(value);
    return text;
}

bool IOContext::isSeekable() const noexcept {
    // avio_size answers a negative error when the size is unknown, which counts as not seekable,
    // as does a size of 0.
    return get() && (get()->seekable & AVIO_SEEKABLE_NORMAL) && avio_size(get()) > 0;
}

}  // namespace platform::ffmpeg
