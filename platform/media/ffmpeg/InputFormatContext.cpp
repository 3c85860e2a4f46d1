#include "platform/media/ffmpeg/InputFormatContext.h"

#include "platform/media/ffmpeg/Dictionary.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace ZKX::FFmpeg {

int InputFormatContext::openInput(const std::string& url, const AVInputFormat* format,
                                  Dictionary& options) noexcept {
    return avformat_open_input(address(), url.c_str(), format, options.address());
}

std::string InputFormatContext::childOption(AVFormatContext* context, const char* name) {
    if (!context) return {};
    uint8_t* value = nullptr;
    if (av_opt_get(context, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || !value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    av_free(value);
    return text;
}

}  // namespace ZKX::FFmpeg
