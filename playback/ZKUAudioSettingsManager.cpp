/*
 * Hands volume and equaliser calls straight to the one ZKXAudioSettingsManager instance, so no
 * setting is held here and each read asks that instance again.
 */
#include "playback/ZKUAudioSettingsManager.h"

#include "ZKXPlayer/ZKXAudioSettingsManager.h"

float ZKUAudioSettingsManager::getVolume() {
    return ZKXAudioSettingsManager::getInstance().getVolume();
}

void ZKUAudioSettingsManager::setVolume(float volume) {
    ZKXAudioSettingsManager::getInstance().setVolume(volume);
}

int ZKUAudioSettingsManager::equalizerPresentsCount() {
    return static_cast<int>(ZKXAudioSettingsManager::getInstance().getPresets().size());
}

std::string ZKUAudioSettingsManager::equalizerTitleToIndex(int index) {
    const auto* preset = ZKXAudioSettingsManager::getInstance().getPresetAtIndex(index);
    // A null preset, the lookup's answer for an index it cannot serve, becomes an empty name.
    return preset ? preset->name : std::string();
}

void ZKUAudioSettingsManager::setEqualizerWithIndex(int index) {
    ZKXAudioSettingsManager::getInstance().setPreset(index);
}
