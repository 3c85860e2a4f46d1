/*
 * Keeps the volume and the equaliser preset under one mutex and pushes each accepted change to the
 * registered listeners while still holding it. A setter stores the value first and then passes the
 * listeners a pointer to the member itself, which the lock keeps stable during the calls. The
 * getters take the same mutex, which is not recursive, so a listener must use the value it is
 * handed and not call getVolume or getPreset.
 */
#include "ZKXPlayer/ZKXAudioSettingsManager.h"

#include <algorithm>

#include "ZKXPlayer/AudioGraph/ZKXAudioUnitError.h"
#include "ZKXPlayer/AudioGraph/ZKXMixerAU.h"
#include "platform/Log.h"
#include "platform/storage/SettingsStore.h"

namespace {

// The equaliser screen's setting: the index of the preset the user chose.
constexpr const char* kCurrentEQPresentKey = "kCurrentEQPresent";

int16_t loadStoredPreset() {
    return static_cast<int16_t>(platform::SettingsStore::standard().integerForKey(kCurrentEQPresentKey));
}

// A failed write is only logged, so setPreset does not throw for it and the preset stays in force
// in memory.
void storePreset(int16_t preset) {
    try {
        platform::SettingsStore::standard().setObject(kCurrentEQPresentKey, preset);
    } catch (const std::exception& e) {
        platform::log("ZKXAudioSettingsManager: cannot keep the preset: %s", e.what());
    }
}

}  // namespace

ZKXAudioSettingsManager& ZKXAudioSettingsManager::getInstance() {
    return *platform::SharedInstance<ZKXAudioSettingsManager>::get(
        [] { return std::make_shared<ZKXAudioSettingsManager>(Persistence::StoredPreset); });
}

// presets_ refers to the table that factoryPresets() returns and copies nothing, so that table has
// to outlive this object.
ZKXAudioSettingsManager::ZKXAudioSettingsManager(Persistence persistence)
    : persistence_(persistence), presets_(ZKXEqualizerPreset::factoryPresets()) {
    if (persistence_ == Persistence::StoredPreset) preset_ = loadStoredPreset();
}

float ZKXAudioSettingsManager::getVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void ZKXAudioSettingsManager::setVolume(float volume) {
    // Refused here as the mixer refuses it, so that the volume in force, and
    // the one every later chain starts with, stays a valid one.
    if (!ZKXAudioUnitError::check(ZKXMixerAU::volumeStatus(volume), ZKXMixerAU::kVolumeFailure)) return;
    std::lock_guard lock(mutex_);
    volume_ = volume;
    for (auto* listener : listeners_) {
        listener->settingsChanged(ZKXAudioSettingsManagerInterface::kEventVolume, &volume_);
    }
}

const std::vector<ZKXEqualizerPreset>& ZKXAudioSettingsManager::getPresets() const {
    return presets_;
}

int16_t ZKXAudioSettingsManager::getPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

void ZKXAudioSettingsManager::setPreset(int index) {
    // The local copy is what gets written to the store: preset_ may already hold another thread's
    // choice once the lock is released.
    const auto preset = static_cast<int16_t>(index);
    {
        std::lock_guard lock(mutex_);
        preset_ = preset;
        for (auto* listener : listeners_) {
            listener->settingsChanged(ZKXAudioSettingsManagerInterface::kEventPreset, &preset_);
        }
    }
    // Written outside the lock: a chain being torn down need not wait for the disk.
    if (persistence_ == Persistence::StoredPreset) storePreset(preset);
}

// Needs no lock, as the table is only read here. The stored preset may lie outside it, so callers
// must handle nullptr.
const ZKXEqualizerPreset* ZKXAudioSettingsManager::getPresetAtIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= presets_.size()) return nullptr;
    return &presets_[static_cast<size_t>(index)];
}

// A new listener is not told the current values; it hears only of later changes and has to read
// the rest through the getters.
void ZKXAudioSettingsManager::addListener(ZKXAudioSettingsManagerInterface* listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(listener);
}

void ZKXAudioSettingsManager::removeListener(ZKXAudioSettingsManagerInterface* listener) {
    std::lock_guard lock(mutex_);
    // A listener added twice needs two removals: A, B, A becomes B, A.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}
