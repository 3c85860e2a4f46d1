/*
 * Compares the block conversions between float and 16-bit samples with a plain per-sample formula.
 * Chosen edge values come first, then a dense sweep whose results, once checked, serve as the
 * expected output for short blocks, and last a round trip over every 16-bit value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ZKXPlayer/AudioGraph/SampleConversion.h"

namespace {

using ZKX::Player::convertFloatToInt16;
using ZKX::Player::convertInt16ToFloat;

// The per-sample conversion the block conversion replaces.
int16_t referenceSample(float sample) {
    // Ties go to the even neighbour in the default rounding mode: 0.5 gives 0, 1.5 gives 2 and 2.5
    // gives 2. Clamping comes before the cast, because casting a float outside the range of
    // int16_t is undefined; 32767.5 rounds to 32768 and ends at 32767.
    const float v = std::nearbyint(sample * 32768.0f);
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

std::vector<int16_t> converted(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    convertFloatToInt16(samples.data(), out.data(), samples.size());
    return out;
}

TEST(SampleConversion, FloatToInt16MatchesRoundingToEvenAndClipping) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // A power of two, so a tie such as 2.5f * scale is exact and becomes 2.5 again when multiplied
    // by 32768.
    const float scale = 1.0f / 32768.0f;
    const std::vector<float> cases = {
        0.0f, -0.0f, 0.5f * scale, -0.5f * scale, 1.5f * scale, -1.5f * scale, 2.5f * scale, -2.5f * scale,
        0.49999997f * scale, 32766.5f * scale, 32767.4f * scale, 32767.5f * scale, -32767.5f * scale,
        -32768.5f * scale, 1.0f, -1.0f, 1.5f, -1.5f, 128.0f, -128.0f, 1e9f, -1e9f, 3.4e38f, -3.4e38f,
        kInfinity, -kInfinity, std::numeric_limits<float>::denorm_min(), 0.3f, -0.7f, 0.999999f,
        // Near the rounding shift itself.
        12582912.0f * scale, -12582912.0f * scale, 4194304.5f * scale, -8388608.5f * scale};
    const auto out = converted(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(out[i], referenceSample(cases[i])) << "sample " << cases[i] << " (case " << i << ")";
}

TEST(SampleConversion, FloatToInt16MatchesOnEveryQuarterStepAndBlockLength) {
    // Every quarter step between the clipping points and a little beyond:
    // each tie, each side of it, in one long block.
    std::vector<float> sweep;
    for (int quarter = -4 * 33000; quarter <= 4 * 33000; ++quarter)
        sweep.push_back(quarter / (4.0f * 32768.0f));
    const auto out = converted(sweep);
    int mismatches = 0;
    for (size_t i = 0; i < sweep.size(); ++i) mismatches += out[i] != referenceSample(sweep[i]);
    EXPECT_EQ(mismatches, 0);

    // Short blocks of every length, at every offset, so that the vector
    // loop's head and tail are both exercised.
    for (size_t length = 0; length <= 19; ++length) {
        for (size_t offset = 0; offset < 4; ++offset) {
            // The extra element holds a marker that must survive, which shows a write past the end
            // even for length 0.
            std::vector<int16_t> block(length + 1, 0x5a5a);
            // Index 1000 stands for -32750 in 16-bit steps, which is not clipped, so the expected
            // values change along the block.
            convertFloatToInt16(sweep.data() + 1000 + offset, block.data(), length);
            for (size_t i = 0; i < length; ++i) ASSERT_EQ(block[i], out[1000 + offset + i]);
            EXPECT_EQ(block[length], 0x5a5a) << "wrote past the block of " << length;
        }
    }
}

TEST(SampleConversion, Int16SurvivesTheRoundTrip) {
    std::vector<int16_t> all;
    // The counter is an int because an int16_t could never exceed 32767 and the loop would not
    // end.
    for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<int16_t>(v));
    std::vector<float> floats(all.size());
    convertInt16ToFloat(all.data(), floats.data(), all.size());
    EXPECT_EQ(floats.front(), -1.0f);
    EXPECT_EQ(floats[32768], 0.0f);
    std::vector<int16_t> back(all.size());
    convertFloatToInt16(floats.data(), back.data(), floats.size());
    EXPECT_EQ(back, all);
}

}  // namespace
