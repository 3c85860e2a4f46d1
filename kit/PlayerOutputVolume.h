#pragma once
// Binds the volume views' output volume (ui::OutputVolume) to the player core's volume
// (ZKXAudioSettingsManager) while it lives: a volume view sets the player's volume, and a change of
// the player's volume made anywhere moves every volume view.
//
// Create and destroy on the main thread. The player's changes may come from any thread; they reach
// the views through the main queue. Nothing throws but std::bad_alloc.

#include <memory>

#include "ZKXPlayer/ZKXAudioSettingsManagerInterface.h"

class ZKXAudioSettingsManager;

namespace kit {

class PlayerOutputVolume final : private ZKXAudioSettingsManagerInterface {
public:
    // Binds to `settings` (the process's instance by default), which must outlive this object.
    explicit PlayerOutputVolume(ZKXAudioSettingsManager* settings = nullptr);
    ~PlayerOutputVolume() override;
    PlayerOutputVolume(const PlayerOutputVolume&) = delete;
    PlayerOutputVolume& operator=(const PlayerOutputVolume&) = delete;

private:
    void settingsChanged(int event, const void* value) noexcept override;

    ZKXAudioSettingsManager& settings_;
    // Checked by the main-queue work the player's changes post: none runs after the binding ends.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kit
