#pragma once
// How the pop-ups hold interstitial advertisements back while they are up: the ads manager, which sits
// above this library, installs its pause and resume at launch; until then (and in tests that install
// nothing) both do nothing.
//
// Main thread only. Nothing throws.

#include <functional>
#include <utility>

namespace kit {

// Posted without an object by the ads host once an interstitial has gone: a loading ring turns again.
inline constexpr const char* kInterstitialDidDisappearNotification =
    "K_INTERSTITIAL_DID_DISAPPEAR_NOTIFICATION";

class InterstitialPause {
public:
    struct Operations {
        std::function<void()> pause;
        std::function<void()> resume;
    };

    // Installs the operations (empty ones uninstall them) and answers the ones they replace.
    static Operations install(Operations operations);

    // Installs `operations` while alive, then puts the previous ones back.
    class ScopedForTesting {
    public:
        explicit ScopedForTesting(Operations operations) : previous_(install(std::move(operations))) {}
        ~ScopedForTesting() { install(std::move(previous_)); }
        ScopedForTesting(const ScopedForTesting&) = delete;
        ScopedForTesting& operator=(const ScopedForTesting&) = delete;

    private:
        Operations previous_;
    };

    static void pauseInterstitials();
    static void resumeInterstitials();

private:
    static Operations& operations();
};

}  // namespace kit
