#pragma once
// The audio settings as the units of a chain see them: the values in force, and the list of
// listeners told of every change. Whoever builds a chain hands them to its units, so that the
// audio graph never reaches the process-wide ZKXAudioSettingsManager, which sits above it.
//
// Threads: every operation from any thread except the audio render thread. Nothing throws,
// except std::bad_alloc from addListener.

#include <cstdint>

#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"
#include "ZKXPlayer/ZKXEqualizerPreset.h"

class ZKXAudioSettings {
public:
    virtual ~ZKXAudioSettings() = default;

    // The output volume, 0.0 to 1.0.
    virtual float getVolume() const = 0;
    // The equaliser preset's index; it may lie outside the table.
    virtual int16_t getPreset() const = 0;
    // The preset at `index`; nullptr outside the table.
    virtual const ZKXEqualizerPreset* getPresetAtIndex(int index) const = 0;

    // Appends a listener (not owned).
    virtual void addListener(ZKXAudioSettingsManagerInterface* listener) = 0;
    // Removes its first occurrence; nothing when absent. Once it returns, the listener is not
    // called again.
    virtual void removeListener(ZKXAudioSettingsManagerInterface* listener) = 0;
};
