#pragma once
// The process-wide holder of the output volume (0.7 at first) and the
// equaliser preset (an index into getPresets(), "Flat" at 0), which passes
// every change to its listeners: the mixer and equaliser of each chain that
// exists at that moment. The shared instance keeps the preset chosen in the
// settings store ("kCurrentEQPresent", read when the instance is created); it
// is what a chain built later starts with.
//
// Threads: every operation from any thread except the audio render thread.
// Changes and listener calls are serialised by one lock; removeListener waits
// for a notification in flight, so a removed listener is never called again.
// A listener must not call back into the listener operations. Nothing throws,
// except std::bad_alloc from addListener.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ZKXPlayer/ZKXAudioSettings.h"
#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"
#include "ZKXPlayer/ZKXEqualizerPreset.h"
#include "platform/SharedInstance.h"

class ZKXAudioSettingsManager : public ZKXAudioSettings {
public:
    static constexpr float kDefaultVolume = 0.7f;

    // Where the preset chosen is kept: the settings store, or only the instance.
    enum class Persistence { StoredPreset, None };

    // The instance, created on first use (with Persistence::StoredPreset) and
    // never destroyed, so that it outlives every thread that uses it.
    static ZKXAudioSettingsManager& getInstance();
    // Installs another instance for the life of the guard; by default a fresh
    // one (volume 0.7, preset 0) that keeps nothing in the settings store. One
    // made with Persistence::StoredPreset reads and keeps the preset in the
    // shared settings store, as the real instance does (pair it with
    // platform::ScopedSettingsForTesting). Install and remove while no chain
    // exists.
    using ScopedInstanceForTesting = platform::SharedInstance<ZKXAudioSettingsManager>::ScopedReplacement;

    explicit ZKXAudioSettingsManager(Persistence persistence = Persistence::None);

    float getVolume() const override;
    // Stores the volume and calls every listener with event 0. A volume outside
    // 0..1 is refused with the mixer's console message; nothing changes.
    void setVolume(float volume);

    // The equaliser's presets, "Flat" first.
    const std::vector<ZKXEqualizerPreset>& getPresets() const;
    // The stored preset index.
    int16_t getPreset() const override;
    // Stores the index (as 16 bits) and calls every listener with event 1. An
    // index outside the table is stored too; the equaliser then sets nothing.
    void setPreset(int index);
    // The preset at `index`; nullptr outside 0..count-1.
    const ZKXEqualizerPreset* getPresetAtIndex(int index) const override;

    void addListener(ZKXAudioSettingsManagerInterface* listener) override;
    void removeListener(ZKXAudioSettingsManagerInterface* listener) override;

private:
    const Persistence persistence_;
    mutable std::mutex mutex_;
    float volume_ = kDefaultVolume;
    int16_t preset_ = 0;
    const std::vector<ZKXEqualizerPreset>& presets_;
    std::vector<ZKXAudioSettingsManagerInterface*> listeners_;
};
