#pragma once
// Cuts a byte stream into lines ending in '\n' (a '\r' before it is dropped), each at most a cap
// long, so that a peer that never ends its line cannot make us hold more than the cap.
//
//   LineBuffer lines(1 << 20);
//   if (!lines.append(received)) ... the peer broke the cap: drop it ...
//   while (auto line = lines.next()) ... *line ...
//
// One thread at a time. Nothing throws but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class LineBuffer {
public:
    explicit LineBuffer(std::size_t maximumLine) : maximumLine_(maximumLine) {}

    // Adds received bytes; false once a line (ended or not) is longer than the cap, after which the
    // buffer holds nothing and takes nothing more.
    bool append(std::string_view bytes);
    // The next whole line, without its end.
    std::optional<std::string> next();

private:
    std::string buffer_;
    std::size_t start_ = 0;    // where the next line begins
    std::size_t scanned_ = 0;  // bytes from start_ known to hold no '\n'
    std::size_t maximumLine_;
    bool broken_ = false;
};

}  // namespace platform
