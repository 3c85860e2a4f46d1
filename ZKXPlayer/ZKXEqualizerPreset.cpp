/*
 * Keeps the built-in presets as a constant table and turns it, on the first call, into the one
 * vector that callers share. A row's position becomes its preset's number, so inserting, moving or
 * removing a row renumbers the rows after it.
 */
#include "ZKXPlayer/ZKXEqualizerPreset.h"

namespace {

// The band count fixes the size of the gains: an eleventh value does not compile, but a missing
// one silently becomes 0 dB at the top bands.
struct Row {
    const char* name;
    std::array<float, ZKXEqualizerPreset::kBandCount> gains;
};

// Gains in dB for 31 Hz ... 16 kHz. Boosts stay moderate: the chain has no
// limiter, and loud streams would clip.
const Row kRows[] = {
    {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Bass Booster", {5.5f, 5, 4, 2.5f, 1, 0, 0, 0, 0, 0}},
    {"Bass Reducer", {-5.5f, -5, -4, -2.5f, -1, 0, 0, 0, 0, 0}},
    {"Treble Booster", {0, 0, 0, 0, 0, 1, 2.5f, 4, 5, 5.5f}},
    {"Treble Reducer", {0, 0, 0, 0, 0, -1, -2.5f, -4, -5, -5.5f}},
    {"Vocal Booster", {-2, -2.5f, -1.5f, 1, 3, 3.5f, 3, 1.5f, 0, -1}},
    {"Spoken Word", {-4, -2, 0, 1, 3, 4, 4, 3, 1.5f, 0}},
    {"Loudness", {5, 4, 1.5f, 0, -1, 0, 0, 1.5f, 3.5f, 3}},
    {"Small Speakers", {4.5f, 4, 3, 2, 1, 0, -0.5f, -1.5f, -2.5f, -3}},
    {"Late Night", {3, 2.5f, 1.5f, 0.5f, 0, 0, 0.5f, 1.5f, 2, 2}},
    {"Rock", {4.5f, 3.5f, 2.5f, 1, -0.5f, -1, 0.5f, 2, 3, 3.5f}},
    {"Pop", {-1, -0.5f, 0.5f, 2, 3.5f, 3.5f, 2, 0.5f, -0.5f, -1}},
    {"Jazz", {3, 2.5f, 1, 1.5f, -1, -1, 0, 1, 2.5f, 3}},
    {"Classical", {4, 3, 2.5f, 2, -1, -1, 0, 1.5f, 2.5f, 3}},
    {"Dance", {3, 5, 4, 0.5f, 1.5f, 2.5f, 4, 4, 3, 0.5f}},
    {"Electronic", {3.5f, 3, 1, 0, -1.5f, 1.5f, 0.5f, 1, 3.5f, 4}},
    {"Hip-Hop", {4.5f, 4, 1.5f, 2.5f, -0.5f, -0.5f, 1, -0.5f, 1.5f, 2.5f}},
    {"R&B", {2.5f, 5.5f, 4.5f, 1.5f, -2, -1, 2, 2.5f, 2.5f, 3}},
    {"Acoustic", {3.5f, 3.5f, 2.5f, 1, 1.5f, 1.5f, 2.5f, 3, 2.5f, 2}},
    {"Piano", {2.5f, 1.5f, 0, 2, 2.5f, 1, 3, 3.5f, 2.5f, 3}},
    {"Latin", {3.5f, 2.5f, 0, 0, -1, -1, -1, 0, 2.5f, 3.5f}},
    {"Lounge", {-2.5f, -1, 0, 1.5f, 3, 2, 0, -1, 1.5f, 1}},
};

}  // namespace

const std::vector<ZKXEqualizerPreset>& ZKXEqualizerPreset::factoryPresets() {
    // The lambda runs once, even when several threads make the first call together; later calls
    // return the same vector, so references into it stay valid while the program runs.
    static const std::vector<ZKXEqualizerPreset> table = [] {
        std::vector<ZKXEqualizerPreset> presets;
        int number = 0;
        // Numbers follow the row order from 0: "Flat" gets 0, "Bass Booster" 1, "Rock" 10.
        for (const Row& row : kRows) presets.push_back({number++, row.name, row.gains});
        return presets;
    }();
    return table;
}
