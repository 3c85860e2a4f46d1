#pragma once
// The format converter: converts the mixer's output format to the equaliser's
// input format (16-bit and float samples of the same rate and channel count;
// initialize refuses a change of rate or channels). Threads and errors as in
// ZKXGraphAU; nothing throws.

#include "ZKXPlayer/AudioGraph/ZKXGraphAU.h"

class ZKXConverterAU : public ZKXGraphAU {
public:
    ZKXConverterAU();

protected:
    Status process(uint32_t frames, AudioBuffer& out) noexcept override;
};
