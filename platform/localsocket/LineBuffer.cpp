#include "platform/localsocket/LineBuffer.h"

namespace platform {

bool LineBuffer::append(std::string_view bytes) {
    if (broken_) return false;
    // Drop what was handed out before the buffer grows again.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
    // Every finished line within the cap may be taken; the unfinished rest must fit the cap too.
    std::size_t lineStart = 0;
    for (;;) {
        const auto end = buffer_.find('\n', lineStart);
        const auto length = (end == std::string::npos ? buffer_.size() : end) - lineStart;
        if (length > maximumLine_) {
            broken_ = true;
            buffer_.clear();
            scanned_ = 0;
            return false;
        }
        if (end == std::string::npos) break;
        lineStart = end + 1;
    }
    return true;
}

std::optional<std::string> LineBuffer::next() {
    const auto end = buffer_.find('\n', start_ + scanned_);
    if (end == std::string::npos) {
        scanned_ = buffer_.size() - start_;
        return std::nullopt;
    }
    auto line = buffer_.substr(start_, end - start_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start_ = end + 1;
    scanned_ = 0;
    return line;
}

}  // namespace platform
