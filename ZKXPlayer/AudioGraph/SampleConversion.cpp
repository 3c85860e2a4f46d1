#include "ZKXPlayer/AudioGraph/SampleConversion.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    size_t i = 0;
#if defined(__SSE2__)
    // Eight samples a step: clipped first, so that the conversion (rounding
    // to nearest, ties to even, as below) never leaves the 32-bit range, then
    // packed to 16 bits. The compiler's own vectorisation of the loop below
    // spends several times the instructions on its clipping.
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 lowest = _mm_set1_ps(-32768.0f);
    const __m128 highest = _mm_set1_ps(32767.0f);
    for (; i + 8 <= samples; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), lowest), highest);
        const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), lowest), highest);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < samples; ++i) {
        // Exact for every value that lands inside the 16-bit range; those
        // outside stay outside and are clipped. (Clipping first would be
        // equally right, but the compiler then splits the loop into branches.)
        float v = (in[i] * 32768.0f + kRoundingShift) - kRoundingShift;
        v = std::min(std::max(v, -32768.0f), 32767.0f);
        out[i] = static_cast<int16_t>(static_cast<int32_t>(v));
    }
}

}  // namespace ZKX::Player
