#pragma once
// Description of linear PCM as the audio layer passes it around: one record per
// unit scope, in the shape the platform's audio units use (format id, flags,
// bytes and frames per packet, ...). Only interleaved linear PCM exists here:
// signed 16-bit integers or 32-bit floats. A plain value; nothing throws.

#include <cstdint>

namespace platform::audio {

struct StreamFormat {
    static constexpr uint32_t kLinearPCM = 0x6c70636d;  // 'lpcm'
    static constexpr uint32_t kFlagIsFloat = 1u << 0;
    static constexpr uint32_t kFlagIsSignedInteger = 1u << 2;
    static constexpr uint32_t kFlagIsPacked = 1u << 3;

    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;

    // Signed 16-bit interleaved samples: flags 12, 2 bytes a sample.
    static constexpr StreamFormat interleavedInt16(double rate, uint32_t channels) {
        return make(rate, channels, kFlagIsSignedInteger | kFlagIsPacked, 16);
    }
    // 32-bit float interleaved samples, full scale at +-1.0.
    static constexpr StreamFormat interleavedFloat32(double rate, uint32_t channels) {
        return make(rate, channels, kFlagIsFloat | kFlagIsPacked, 32);
    }

    constexpr bool isInt16() const {
        return formatID == kLinearPCM && formatFlags == (kFlagIsSignedInteger | kFlagIsPacked) &&
               bitsPerChannel == 16 && valid();
    }
    constexpr bool isFloat32() const {
        return formatID == kLinearPCM && formatFlags == (kFlagIsFloat | kFlagIsPacked) &&
               bitsPerChannel == 32 && valid();
    }
    // Same sample rate and channel count (the sample type may differ).
    constexpr bool sameLayout(const StreamFormat& other) const {
        return sampleRate == other.sampleRate && channelsPerFrame == other.channelsPerFrame;
    }

    friend constexpr bool operator==(const StreamFormat&, const StreamFormat&) = default;

private:
    static constexpr StreamFormat make(double rate, uint32_t channels, uint32_t flags, uint32_t bits) {
        StreamFormat f;
        f.sampleRate = rate;
        f.formatID = kLinearPCM;
        f.formatFlags = flags;
        f.bytesPerFrame = channels * bits / 8;
        f.bytesPerPacket = f.bytesPerFrame;
        f.framesPerPacket = 1;
        f.channelsPerFrame = channels;
        f.bitsPerChannel = bits;
        return f;
    }
    constexpr bool valid() const {
        return sampleRate > 0 && channelsPerFrame >= 1 && channelsPerFrame <= 8 && framesPerPacket == 1 &&
               bytesPerFrame == channelsPerFrame * bitsPerChannel / 8 && bytesPerPacket == bytesPerFrame;
    }
};

}  // namespace platform::audio
