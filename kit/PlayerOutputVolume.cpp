/*
 * Joins the volume views to the player's settings both ways: bound functions read and set the
 * volume, and a listener reports changes back through the main queue.
 */
#include "kit/PlayerOutputVolume.h"

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/controls/OutputVolume.h"

namespace kit {

PlayerOutputVolume::PlayerOutputVolume(ZKXAudioSettingsManager* settings)
    : settings_(settings ? *settings : ZKXAudioSettingsManager::getInstance()) {
    settings_.addListener(this);
    // The functions capture the settings, not this object.
    ui::OutputVolume::bind({[&settings = settings_] { return settings.getVolume(); },
                            [&settings = settings_](float volume) { settings.setVolume(volume); }});
}

PlayerOutputVolume::~PlayerOutputVolume() {
    settings_.removeListener(this);
    ui::OutputVolume::bind({});
}

void PlayerOutputVolume::settingsChanged(int event, const void*) noexcept {
    if (event != kEventVolume) return;
    try {
        // A weak pointer, so work still queued when the binding is destroyed finds it expired and
        // does nothing.
        platform::Queue::main().async([alive = std::weak_ptr<int>(alive_)] {
            if (alive.lock()) ui::OutputVolume::volumeDidChange();
        });
    } catch (...) {
        // Out of memory: the views show the volume again at its next change.
    }
}

}  // namespace kit
