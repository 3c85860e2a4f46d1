#pragma once
// Coefficients of one second-order filter section, normalised (a0 = 1), with
// the peaking design of the Audio EQ Cookbook (R. Bristow-Johnson). The
// equaliser runs one per band and channel in transposed direct form II.
// A plain value; nothing throws.

struct ZKXBiquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // A peaking filter: `gainDb` at `frequency`, bandwidth given by `q`. A gain
    // of 0 dB, or a frequency too close to Nyquist to shape, gives the identity.
    static ZKXBiquad peaking(double sampleRate, double frequency, double q, double gainDb);

    bool isIdentity() const { return b0 == 1 && b1 == 0 && b2 == 0 && a1 == 0 && a2 == 0; }

    // One sample through the section; z1 and z2 are the section's state.
    double process(double x, double& z1, double& z2) const {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
