#pragma once
// Block conversions of interleaved samples between 16-bit integers and floats
// in [-1, 1), for the chain's stages. Float to 16-bit rounds to nearest with
// ties to even (as nearbyint does in the default rounding mode) and clips to
// the 16-bit range; the loops carry no library call so that the compiler
// vectorises them. Pure functions, any thread, nothing throws.

#include <cstddef>
#include <cstdint>

namespace ZKX::Player {

void convertInt16ToFloat(const int16_t* in, float* out, size_t samples) noexcept;
void convertFloatToInt16(const float* in, int16_t* out, size_t samples) noexcept;

}  // namespace ZKX::Player
