/*
 * Holds one process-wide volume that is either a value of its own or a pass-through to bound
 * functions. Writes and rebinding both end in volumeDidChange(), which reads the volume back
 * before posting it, so observers get what the bound side reports rather than what was asked for.
 */
#include "platform/ui/controls/OutputVolume.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

struct State {
    OutputVolume::Binding binding;
    float own = 1;
};

State& state() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* shared = new State;
    return *shared;
}

}  // namespace

float OutputVolume::volume() {
    assertMainThread();
    const State& s = state();
    return s.binding.read ? s.binding.read() : s.own;
}

void OutputVolume::setVolume(float volume) {
    assertMainThread();
    // std::clamp would let NaN through, as its comparisons with NaN are false.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    State& s = state();
    if (s.binding.write) {
        s.binding.write(volume);
    } else {
        // Changes only while unbound, so unbinding brings back the last value set here.
        s.own = volume;
    }
    volumeDidChange();
}

void OutputVolume::bind(Binding binding) {
    assertMainThread();
    state().binding = std::move(binding);
    volumeDidChange();
}

void OutputVolume::volumeDidChange() {
    platform::NotificationCenter::defaultCenter().post(kOutputVolumeDidChangeNotification,
                                                       {{"volume", volume()}});
}

}  // namespace ui
