#pragma once
// How the screens below the shell stop what plays (the settings page's sleep timer): the shell, which
// owns the sound manager, installs its stop at launch; until then (and in tests that install nothing)
// stopping does nothing.
//
// Main thread only. Nothing throws but what the installed stop throws.

#include <functional>

namespace kit {

class PlaybackStop {
public:
    // Installs the stop (an empty one uninstalls it).
    static void install(std::function<void()> stop);

    static void stopCurrentPlayingObject();

private:
    static std::function<void()>& installed();
};

}  // namespace kit
