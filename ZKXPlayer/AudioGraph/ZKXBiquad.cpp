#include "ZKXPlayer/AudioGraph/ZKXBiquad.h"

#include <cmath>

ZKXBiquad ZKXBiquad::peaking(double sampleRate, double frequency, double q, double gainDb) {
    // Bands at or above 45% of the sample rate would be warped beyond use
    // (16 kHz at 32 kHz, say); they are left flat.
    if (gainDb == 0 || sampleRate <= 0 || frequency <= 0 || frequency >= 0.45 * sampleRate || q <= 0)
        return {};
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * frequency / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosw0 = std::cos(w0);
    const double a0 = 1.0 + alpha / a;
    ZKXBiquad f;
    f.b0 = (1.0 + alpha * a) / a0;
    f.b1 = (-2.0 * cosw0) / a0;
    f.b2 = (1.0 - alpha * a) / a0;
    f.a1 = (-2.0 * cosw0) / a0;
    f.a2 = (1.0 - alpha / a) / a0;
    return f;
}
