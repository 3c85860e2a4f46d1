#include "ZKXPlayer/ZKXAudioSettingsManager.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "ZKXPlayer/ZKXAudioUnitError.h"
#include "ZKXPlayer/ZKXMixerAU.h"

namespace {

std::atomic<ZKXAudioSettingsManager*> installedForTesting{nullptr};

// FIXME: keep the preset in the platform settings store ("kCurrentEQPresent")
// once it exists; until then a chosen preset lasts for the life of the process.
std::optional<int16_t> loadStoredPreset() {
    return std::nullopt;
}
void storePreset(int16_t) {}

}  // namespace

ZKXAudioSettingsManager& ZKXAudioSettingsManager::getInstance() {
    if (auto* installed = installedForTesting.load(std::memory_order_acquire)) return *installed;
    static ZKXAudioSettingsManager instance(Persistence::StoredPreset);
    return instance;
}

ZKXAudioSettingsManager::ZKXAudioSettingsManager(Persistence persistence)
    : persistence_(persistence), presets_(ZKXEqualizerPreset::factoryPresets()) {
    if (persistence_ == Persistence::StoredPreset) {
        if (auto stored = loadStoredPreset()) preset_ = *stored;
    }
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
    std::lock_guard lock(mutex_);
    preset_ = static_cast<int16_t>(index);
    if (persistence_ == Persistence::StoredPreset) storePreset(preset_);
    for (auto* listener : listeners_) {
        listener->settingsChanged(ZKXAudioSettingsManagerInterface::kEventPreset, &preset_);
    }
}

const ZKXEqualizerPreset* ZKXAudioSettingsManager::getPresetAtIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= presets_.size()) return nullptr;
    return &presets_[static_cast<size_t>(index)];
}

void ZKXAudioSettingsManager::addListener(ZKXAudioSettingsManagerInterface* listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(listener);
}

void ZKXAudioSettingsManager::removeListener(ZKXAudioSettingsManagerInterface* listener) {
    std::lock_guard lock(mutex_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

ZKXAudioSettingsManager::ScopedInstanceForTesting::ScopedInstanceForTesting()
    : instance_(new ZKXAudioSettingsManager(Persistence::None)),
      previous_(installedForTesting.exchange(instance_.get(), std::memory_order_acq_rel)) {}

ZKXAudioSettingsManager::ScopedInstanceForTesting::~ScopedInstanceForTesting() {
    installedForTesting.store(previous_, std::memory_order_release);
}
