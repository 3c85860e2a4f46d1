#pragma once
// Owns a LAME encoder (lame_init / lame_close). Move-only; one thread at a
// time. Nothing here throws.

#include <lame/lame.h>

namespace lame {

class LameEncoder {
public:
    LameEncoder() = default;
    ~LameEncoder() { reset(); }
    LameEncoder(LameEncoder&& other) noexcept;
    LameEncoder& operator=(LameEncoder&& other) noexcept;
    LameEncoder(const LameEncoder&) = delete;
    LameEncoder& operator=(const LameEncoder&) = delete;

    // lame_init; empty when LAME has no memory.
    static LameEncoder create() noexcept;

    void reset() noexcept;

    lame_t get() const noexcept { return encoder_; }
    explicit operator bool() const noexcept { return encoder_ != nullptr; }

private:
    explicit LameEncoder(lame_t encoder) noexcept : encoder_(encoder) {}

    lame_t encoder_ = nullptr;
};

}  // namespace lame
