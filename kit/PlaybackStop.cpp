/*
 * Holds one process-wide stop callback, which install() swaps for another and
 * stopCurrentPlayingObject() calls unless it is empty.
 */
#include "kit/PlaybackStop.h"

#include <utility>

namespace kit {

std::function<void()>& PlaybackStop::installed() {
    static auto* stop = new std::function<void()>;
    return *stop;
}

std::function<void()> PlaybackStop::install(std::function<void()> stop) {
    return std::exchange(installed(), std::move(stop));
}

void PlaybackStop::stopCurrentPlayingObject() {
    if (const auto& stop = installed()) stop();
}

}  // namespace kit
