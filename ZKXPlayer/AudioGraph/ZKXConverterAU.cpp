/*
 * Adds no state of its own: each request goes to the base class's pullConverted() with its
 * arguments unchanged.
 */
#include "ZKXPlayer/AudioGraph/ZKXConverterAU.h"

namespace status = platform::audio;

ZKXConverterAU::ZKXConverterAU() : ZKXGraphAU("Converter AU") {}

ZKXGraphAU::Status ZKXConverterAU::process(uint32_t frames, AudioBuffer& out) noexcept {
    return pullConverted(frames, out);
}
