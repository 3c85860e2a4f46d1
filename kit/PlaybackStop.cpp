#include "kit/PlaybackStop.h"

#include <utility>

namespace kit {

std::function<void()>& PlaybackStop::installed() {
    static auto* stop = new std::function<void()>;
    return *stop;
}

void PlaybackStop::install(std::function<void()> stop) {
    installed() = std::move(stop);
}

void PlaybackStop::stopCurrentPlayingObject() {
    if (const auto& stop = installed()) stop();
}

}  // namespace kit
