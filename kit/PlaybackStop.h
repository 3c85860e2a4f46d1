#pragma once
// How the screens below the shell stop what plays (the settings page's sleep timer): the shell, which
// owns the sound manager, installs its stop at launch; until then (and in tests that install nothing)
// stopping does nothing.
//
// Main thread only. Nothing throws but what the installed stop throws.

#include <functional>
#include <utility>

namespace kit {

class PlaybackStop {
public:
    // Installs the stop (an empty one uninstalls it) and answers the one it replaces.
    static std::function<void()> install(std::function<void()> stop);

    // Installs `stop` while alive, then puts the previous one back.
    class ScopedForTesting {
    public:
        explicit ScopedForTesting(std::function<void()> stop) : previous_(install(std::move(stop))) {}
        ~ScopedForTesting() { install(std::move(previous_)); }
        ScopedForTesting(const ScopedForTesting&) = delete;
        ScopedForTesting& operator=(const ScopedForTesting&) = delete;

    private:
        std::function<void()> previous_;
    };

    static void stopCurrentPlayingObject();

private:
    static std::function<void()>& installed();
};

}  // namespace kit
