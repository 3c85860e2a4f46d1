#pragma once
// Class operations over the player core's audio settings
// (ZKXAudioSettingsManager::getInstance()): volume and equaliser presets.
// Threads: any but the audio render thread. Nothing throws but std::bad_alloc.

#include <string>

class ZKUAudioSettingsManager {
public:
    ZKUAudioSettingsManager() = delete;

    static float getVolume();
    static void setVolume(float volume);
    static int equalizerPresentsCount();
    // The name of the preset at `index` (0 to count - 1); the empty text outside.
    static std::string equalizerTitleToIndex(int index);
    static void setEqualizerWithIndex(int index);
};
