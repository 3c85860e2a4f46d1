#pragma once
// One named preset of the equaliser: its number (its index in the table), its
// name as the equaliser screen shows it, and the gain of each of the ten bands.
// factoryPresets() is the one table, "Flat" first. Immutable; thread-safe.

#include <array>
#include <string>
#include <vector>

struct ZKXEqualizerPreset {
    static constexpr size_t kBandCount = 10;
    // Centre frequencies of the bands, in Hz, one octave apart.
    static constexpr std::array<double, kBandCount> kBandFrequencies = {31.25, 62.5, 125,  250,  500,
                                                                        1000,  2000, 4000, 8000, 16000};
    // Bandwidth of each band's peaking filter (about one octave).
    static constexpr double kBandQ = 1.41;

    int number = 0;
    std::string name;
    std::array<float, kBandCount> gainsDb{};

    static const std::vector<ZKXEqualizerPreset>& factoryPresets();
};
