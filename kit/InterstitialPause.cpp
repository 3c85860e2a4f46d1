/*
 * Keeps one process-wide pair of callbacks, swapped whole by install() and skipped when empty.
 */
#include "kit/InterstitialPause.h"

#include <utility>

namespace kit {

InterstitialPause::Operations& InterstitialPause::operations() {
    // Never deleted, so it stays usable even while static objects are destroyed at exit.
    static auto* installed = new Operations;
    return *installed;
}

InterstitialPause::Operations InterstitialPause::install(Operations operations) {
    return std::exchange(InterstitialPause::operations(), std::move(operations));
}

void InterstitialPause::pauseInterstitials() {
    if (const auto& pause = operations().pause) pause();
}

void InterstitialPause::resumeInterstitials() {
    if (const auto& resume = operations().resume) resume();
}

}  // namespace kit
