#pragma once
// What the audio settings tell their listeners: one call per change, with the
// event and a pointer to the new value (valid during the call only).
// Listeners are called on the thread that changed the setting, while the
// settings' listener lock is held: a listener must not call back into the
// settings' listener operations. Implementations must not throw.

#include <cstdint>

class ZKXAudioSettingsManagerInterface {
public:
    // Event 0: volume, value points to a float (0.0 to 1.0).
    static constexpr int kEventVolume = 0;
    // Event 1: equaliser preset index, value points to an int16_t.
    static constexpr int kEventPreset = 1;
    // Event 2: equaliser bypass, value points to a uint8_t (0 or 1).
    static constexpr int kEventBypass = 2;

    virtual ~ZKXAudioSettingsManagerInterface() = default;
    virtual void settingsChanged(int event, const void* value) noexcept = 0;
};
