#include "ZKXPlayer/AudioGraph/SampleConversion.h"

#include <algorithm>

namespace ZKX::Player {
namespace {

// Adding and taking away 1.5 * 2^23 leaves a float of magnitude below 2^22
// rounded to an integer by the processor's own rounding (to nearest, ties to
// even): the float's mantissa has no bits left for the fraction.
constexpr float kRoundingShift = 12582912.0f;

}  // namespace

void convertInt16ToFloat(const int16_t* in, float* out, size_t samples) noexcept {
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}

void convertFloatToInt16(const float* in, int16_t* out, size_t samples) noexcept {
    for (size_t i = 0; i < samples; ++i) {
        // Exact for every value that lands inside the 16-bit range; those
        // outside stay outside and are clipped. (Clipping first would be
        // equally right, but the compiler then splits the loop into branches.)
        float v = (in[i] * 32768.0f + kRoundingShift) - kRoundingShift;
        v = std::min(std::max(v, -32768.0f), 32767.0f);
        out[i] = static_cast<int16_t>(static_cast<int32_t>(v));
    }
}

}  // namespace ZKX::Player
