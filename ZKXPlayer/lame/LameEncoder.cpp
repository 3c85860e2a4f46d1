/*
 * Passes one LAME handle between owners so that lame_close runs once for it: a move empties the
 * source, and reset() empties the holder as it closes.
 */
#include "ZKXPlayer/lame/LameEncoder.h"

#include <utility>

namespace lame {

LameEncoder::LameEncoder(LameEncoder&& other) noexcept : encoder_(std::exchange(other.encoder_, nullptr)) {}

LameEncoder& LameEncoder::operator=(LameEncoder&& other) noexcept {
    // A self-move would otherwise close the handle it must keep.
    if (this != &other) {
        reset();
        encoder_ = std::exchange(other.encoder_, nullptr);
    }
    return *this;
}

LameEncoder LameEncoder::create() noexcept {
    return LameEncoder(lame_init());
}

void LameEncoder::reset() noexcept {
    if (encoder_) lame_close(std::exchange(encoder_, nullptr));
}

}  // namespace lame
