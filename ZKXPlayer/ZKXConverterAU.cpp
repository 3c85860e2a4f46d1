/*
 * Pulls the requested frames from its source and converts them from the input to the output
 * format; a failed pull's status is returned unchanged.
 */
#include "ZKXPlayer/ZKXConverterAU.h"

namespace status = platform::audio;

ZKXConverterAU::ZKXConverterAU() : ZKXGraphAU("Converter AU") {}

ZKXGraphAU::Status ZKXConverterAU::process(uint32_t frames, AudioBuffer& out) noexcept {
    AudioBuffer pulled;
    Status result = pullSource(frames, pulled);
    if (result != status::kNoError) return result;
    convertSamples(inputFormat(), pulled.data, outputFormat(), out.data, frames);
    return status::kNoError;
}
